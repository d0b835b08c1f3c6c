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

    void AppendLines(const QStringList& aLines);
    void ClearLog();
    // Every line as appended, empty lines included.
    QStringList Lines() const;
    qsizetype LineCount() const { return FLineCount; }
    // Writes one UTF-8 text line per log line; the file is replaced only once it is complete.
    // False with the reason in aError when it cannot be written.
    bool SaveTo(const QString& aFile, QString& aError) const;

  private:
    // A document cannot hold zero blocks, so an empty log and a log of one empty line look
    // alike; the count tells them apart.
    qsizetype FLineCount = 0;
};

}  // namespace snmpwex::window
