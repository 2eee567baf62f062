#include "ui/qt/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

namespace corvane {

namespace {

// A push button presses on Return only when it is a default or auto-default one, and either
// would let Return pressed in a text box press it too.
class ReturnPresses : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !button->isEnabled()) return false;
    // Held down, it presses once, as Space does.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

const QString kHeaderBoxDescription =
    QStringLiteral("Mostra un campo dell'intestazione del file caricato");

class HeaderBoxDescription : public QObject {
 public:
  using QObject::QObject;

  static void Update(QLineEdit* box) {
    const QString tip = box->toolTip();
    Describe(box, tip.isEmpty() ? kHeaderBoxDescription : kHeaderBoxDescription + ". " + tip);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTipChange)
      if (auto* box = qobject_cast<QLineEdit*>(watched)) Update(box);
    return false;
  }
};

}  // namespace

void PressOnReturn(QAbstractButton* button) {
  button->installEventFilter(new ReturnPresses(button));
}

void Describe(QWidget* widget, const QString& description) {
  // Qt tells the screen reader at every call, even one that changes nothing.
  if (widget->accessibleDescription() != description) widget->setAccessibleDescription(description);
}

void DescribeHeaderBox(QLineEdit* box) {
  HeaderBoxDescription::Update(box);
  box->installEventFilter(new HeaderBoxDescription(box));
}

void FocusedSlider::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  // When the style shows a button's focus: once the keyboard has moved it in this window.
  QStyleOption option;
  option.initFrom(this);
  if (!(option.state & QStyle::State_HasFocus) ||
      !(option.state & QStyle::State_KeyboardFocusChange))
    return;
  // Around the part of the slider the window shows: the gain sliders start above its top.
  const QRect visible = visibleRegion().boundingRect();
  if (visible.width() < 3 || visible.height() < 3) return;
  QPainter painter(this);
  // The colour of a focused button's outline.
  painter.setPen(QPen(palette().color(QPalette::Highlight).darker(125), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(visible.adjusted(0, 0, -1, -1));
}

}  // namespace corvane
