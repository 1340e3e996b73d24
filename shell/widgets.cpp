#include "shell/widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "shell/toolbar_shared.h"

namespace dravik::shell {

QRect PixelRect(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

namespace {

// The smallest font a caption is shrunk to, in pixels: smaller CJK glyphs
// lose their strokes.
constexpr int kSmallestCaptionPixels = 11;

// A caption as it is drawn: a button's mnemonic marker is no glyph.
QString Shown(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// The widest line of the text in the font.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

int LabelShortfall(const QLabel* label) {
  const QString text = label->text();
  if (text.isEmpty() || label->wordWrap()) return 0;
  int needed = 0;
  if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    doc.setHtml(text);
    needed = static_cast<int>(std::ceil(doc.idealWidth()));
  } else {
    needed = TextWidth(label->fontMetrics(), text);
  }
  int room = label->contentsRect().width() - 2 * label->margin();
  if (label->indent() > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight))) room -= label->indent();
  return std::max(0, needed - room);
}

// The rectangle a button's style leaves its text, beside any indicator.
int ButtonShortfall(const QAbstractButton* button) {
  const QString text = Shown(button->text());
  if (text.isEmpty()) return 0;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(button))
    contents = QStyle::SE_CheckBoxContents;
  else if (qobject_cast<const QRadioButton*>(button))
    contents = QStyle::SE_RadioButtonContents;
  else if (!qobject_cast<const QPushButton*>(button))
    return 0;  // tool buttons show their own text or an icon
  int needed = TextWidth(button->fontMetrics(), text);
  if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
  const int room = button->style()->subElementRect(contents, &option, button).width();
  return std::max(0, needed - room);
}

int FrameShortfall(const QGroupBox* frame) {
  if (frame->title().isEmpty()) return 0;
  QStyleOptionGroupBox option;
  option.initFrom(frame);
  option.text = frame->title();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  if (frame->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
  const int needed = label.left() + TextWidth(frame->fontMetrics(), Shown(frame->title()));
  return std::max(0, needed - frame->width());
}

bool PlacedByLayout(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

// Whether the rectangle, in the parent's coordinates, stays inside the
// parent and clear of the widget's shown siblings.
bool Free(const QWidget* w, const QRect& place) {
  const QWidget* parent = w->parentWidget();
  if (!parent || !parent->rect().contains(place)) return false;
  for (const QObject* o : parent->children()) {
    const auto* sibling = qobject_cast<const QWidget*>(o);
    if (!sibling || sibling == w || sibling->isWindow() || sibling->isHidden()) continue;
    if (sibling->geometry().intersects(place)) return false;
  }
  return true;
}

void FitCaption(QWidget* w) {
  if (PlacedByLayout(w)) return;
  // An option or check box drawn wider than its caption needs, reaching over
  // a neighbour, ends where its caption does.
  if ((qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) && !Free(w, w->geometry()) &&
      w->sizeHint().width() < w->width())
    w->resize(w->sizeHint().width(), w->height());
  int lack = CaptionShortfall(w);
  if (lack == 0) return;
  // Wider, toward the side the text runs to.
  QRect place = w->geometry();
  const auto* label = qobject_cast<const QLabel*>(w);
  if (label && (label->alignment() & Qt::AlignRight))
    place.setLeft(place.left() - lack);
  else
    place.setRight(place.right() + lack);
  if (Free(w, place)) {
    w->setGeometry(place);
    return;
  }
  // Else in a smaller font, a pixel at a time, while it is still easily read.
  QFont font = w->font();
  for (int px = QFontInfo(font).pixelSize() - 1; px >= kSmallestCaptionPixels && lack > 0; --px) {
    font.setPixelSize(px);
    w->setFont(font);
    lack = CaptionShortfall(w);
  }
}

}  // namespace

int CaptionShortfall(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return LabelShortfall(label);
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return ButtonShortfall(button);
  if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) return FrameShortfall(frame);
  return 0;
}

void FitCaptions(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>()) FitCaption(w);
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit Click();
  QLabel::mousePressEvent(e);
}

}  // namespace dravik::shell
