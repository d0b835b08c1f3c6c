// The log pane: read-only, fixed-pitch, no wrapping, both scroll bars. Lines arrive in batches
// (one document edit per batch keeps a long walk cheap); the view follows new lines unless the
// user has scrolled up to read.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

namespace snmpwex::window {

class TLogPane : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit TLogPane(QWidget* aParent = nullptr);

    // A line that holds line breaks of its own (a device's text, a trace of several lines)
    // shows as several lines, as it would in a terminal.
    void AppendLines(const QStringList& aLines);
    void ClearLog();
    // Every line of the pane, empty lines included.
    QStringList Lines() const;
    qsizetype LineCount() const;
    // Writes one UTF-8 text line per log line; the file is replaced only once it is complete.
    // False with the reason in aError when it cannot be written.
    bool SaveTo(const QString& aFile, QString& aError) const;

  private:
    // A document cannot hold zero blocks, so an empty log and a log of one empty line look
    // alike; this tells them apart.
    bool FEmpty = true;
};

}  // namespace snmpwex::window
