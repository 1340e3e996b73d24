/*
 * Stacks a read-only log above a prompt and an input line, and turns key presses in that line into
 * signals. The filter on the input sees each event before the line edit does: true consumes it,
 * false lets the edit handle it. Enter and, where blanks end an answer, Space meet in Submit,
 * which empties the line and emits its text.
 */
#include "cad/window/command_line_widget.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dravik::cad {

namespace {
constexpr int kHistoryLines = 1000;
}

CommandLineWidget::CommandLineWidget(QWidget* parent)
    : QWidget(parent), history_(new QPlainTextEdit(this)), prompt_(new QLabel(this)), input_(new QLineEdit(this)) {
  history_->setReadOnly(true);
  // Past 1000 blocks, each append drops the oldest, which bounds the log's memory.
  history_->setMaximumBlockCount(kHistoryLines);
  history_->setFocusPolicy(Qt::NoFocus);
  history_->setLineWrapMode(QPlainTextEdit::NoWrap);
  input_->setFrame(false);
  input_->installEventFilter(this);

  auto* line = new QHBoxLayout;
  line->setContentsMargins(4, 0, 4, 2);
  line->setSpacing(4);
  line->addWidget(prompt_);
  line->addWidget(input_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(history_, 1);
  layout->addLayout(line);
  SetPrompt(QStringLiteral("命令:"));
}

void CommandLineWidget::AppendHistory(const QString& line) {
  history_->appendPlainText(line);
  // Appending alone leaves the view in place when the user has scrolled up; this shows the newest
  // line regardless.
  history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
}

void CommandLineWidget::SetPrompt(const QString& prompt) { prompt_->setText(prompt.trimmed()); }

bool CommandLineWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
    // The line edit would keep Ctrl+Z for its own undo (bringing back the
    // last command typed, to be run again by Enter): the window's undo of
    // the drawing takes it.
    event->ignore();
    // Left ignored, the key goes to a window shortcut; if none takes it, it arrives below as a
    // KeyPress.
    return true;
  }
  if (watched != input_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->matches(QKeySequence::Undo)) {
    emit undoRequested();
    return true;
  }
  switch (key->key()) {
    case Qt::Key_Delete:
      // With text present or a modifier held, Delete stays an editing key.
      if (!input_->text().isEmpty() || key->modifiers() != Qt::NoModifier) return false;
      emit deleteRequested();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Submit();
      return true;
    case Qt::Key_Escape:
      input_->clear();
      emit escapePressed();
      return true;
    case Qt::Key_Space:
      // A LISP expression keeps its blanks up to its closing parenthesis.
      if (blanksAllowed_ || input_->text().startsWith('(')) return false;
      Submit();
      return true;
    default:
      return false;
  }
}

void CommandLineWidget::Submit() {
  const QString text = input_->text();
  // Cleared before the signal, so anything a directly connected slot puts into the input survives.
  input_->clear();
  emit submitted(text);
}

}  // namespace dravik::cad
