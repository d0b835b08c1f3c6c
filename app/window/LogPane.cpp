/*
 * Each batch of lines is joined and inserted at the end of the document in one edit, and the lines
 * are read back from the document's text blocks for counting and saving. FEmpty is the shared
 * state: AppendLines sets it, ClearLog resets it, and LineCount, Lines and SaveTo check it, so
 * clearing has to go through ClearLog to keep the count right.
 */
#include "app/window/LogPane.h"

#include <QFontDatabase>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace snmpwex::window {

TLogPane::TLogPane(QWidget* aParent) : QPlainTextEdit(aParent) {
    setReadOnly(true);
    // Nothing is ever undone in a log; an undo stack would keep every walk in memory twice.
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TLogPane::AppendLines(const QStringList& aLines) {
    if (aLines.isEmpty()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Taken before the insert, because the insert raises the maximum; a user scrolled up stays
    // where they are.
    const bool following = bar->value() >= bar->maximum();
    QString text = aLines.join(QLatin1Char('\n'));
    // The break goes before the batch, not after each line, so the document never ends in an empty
    // block; only the first batch after a clear gets none.
    if (!FEmpty) {
        text.prepend(QLatin1Char('\n'));
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    FEmpty = false;
    if (following) {
        bar->setValue(bar->maximum());
    }
}

void TLogPane::ClearLog() {
    clear();
    FEmpty = true;
}

qsizetype TLogPane::LineCount() const {
    // An empty document still reports one block, hence the flag.
    return FEmpty ? 0 : document()->blockCount();
}

QStringList TLogPane::Lines() const {
    QStringList lines;
    if (FEmpty) {
        return lines;
    }
    lines.reserve(document()->blockCount());
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        lines.append(block.text());
    }
    return lines;
}

bool TLogPane::SaveTo(const QString& aFile, QString& aError) const {
    QSaveFile file(aFile);
    if (!file.open(QIODevice::WriteOnly)) {
        aError = file.errorString();
        return false;
    }
    // Each line, the last included, ends in "\n"; an empty log writes an empty file.
    for (const QString& line : Lines()) {
        file.write(line.toUtf8());
        file.write("\n", 1);
    }
    // The target file is replaced only when commit succeeds, so a failed write leaves it as it
    // was.
    if (!file.commit()) {
        aError = file.errorString();
        return false;
    }
    return true;
}

}  // namespace snmpwex::window
