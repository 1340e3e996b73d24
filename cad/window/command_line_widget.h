// The command line area under the drawing: the history of prompts and
// messages, and the input line with the current prompt in front of it.
//
// Enter ends an answer; so does the space bar except where the prompt takes
// text with blanks (SetBlanksAllowed) or a LISP expression is being typed.
// Esc cancels.  Ctrl+Z is the drawing's undo, never the input's own (the
// window's shortcut takes it, or undoRequested says it); Delete on an empty
// input asks for the grips to be erased.  The widget reads nothing itself:
// it hands each answer on.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace dravik::cad {

class CommandLineWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CommandLineWidget(QWidget* parent = nullptr);

  void AppendHistory(const QString& line);
  QString History() const { return history_->toPlainText(); }
  void SetPrompt(const QString& prompt);
  QString Prompt() const { return prompt_->text(); }
  void SetBlanksAllowed(bool allowed) { blanksAllowed_ = allowed; }
  QLineEdit* Input() const { return input_; }

 signals:
  void submitted(const QString& text);
  void escapePressed();
  void undoRequested();
  void deleteRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Submit();

  QPlainTextEdit* history_;
  QLabel* prompt_;
  QLineEdit* input_;
  bool blanksAllowed_ = false;
};

}  // namespace dravik::cad
