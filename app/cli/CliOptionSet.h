// The options of snmpwex-cli as QCommandLineParser takes them, and the help's description,
// whose request list and choice lists come from the tables of choices.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace snmpwex::cli {

struct TCliOptionSet {
    TCliOptionSet();
    // Adds every option, the description and the positional arguments to aParser.
    void AddTo(QCommandLineParser& aParser) const;
    // Every option name with its dashes ("--host", "-h", ...), in the order of the help.
    QStringList Names() const;

    QCommandLineOption help;
    QCommandLineOption host;
    QCommandLineOption port;
    QCommandLineOption ipv6;
    QCommandLineOption version;
    QCommandLineOption community;
    QCommandLineOption auth;
    QCommandLineOption priv;
    QCommandLineOption authPassFile;
    QCommandLineOption privPassFile;
    QCommandLineOption context;
    QCommandLineOption timeout;
    QCommandLineOption localIp;
    QCommandLineOption force32;
    QCommandLineOption slow;
    QCommandLineOption isSigned;
    QCommandLineOption singleGet;
    QCommandLineOption useGetNext;
    QCommandLineOption hideType;
    QCommandLineOption readAs;
    QCommandLineOption repeat;
    QCommandLineOption count;
    QCommandLineOption bulk;
    QCommandLineOption logPackets;
    QCommandLineOption check;
    QCommandLineOption summary;
    QCommandLineOption hosts;
    QCommandLineOption parallel;
    QCommandLineOption shard;
    QCommandLineOption format;
    QCommandLineOption quiet;
    QCommandLineOption mibDir;
    QCommandLineOption plugin;
    QCommandLineOption warning;
    QCommandLineOption critical;
    QCommandLineOption expect;
    QCommandLineOption timeoutState;
    QCommandLineOption interfaceName;

  private:
    QList<QCommandLineOption> All() const;
};

}  // namespace snmpwex::cli
