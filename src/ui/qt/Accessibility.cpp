#include "ui/qt/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

#include "dsp/FilterControls.h"
#include "player/Failure.h"
#include "ui/Form.h"
#include "ui/SliderToolTips.h"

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

const QString kHeaderBoxDescription = QString::fromUtf8(
    form::kHeaderBoxDescription.data(), static_cast<qsizetype>(form::kHeaderBoxDescription.size()));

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

const char* const kGainSliderProperty = "corvaneGainSlider";

/// A gain slider as a screen reader sees it: its value is the gain in percent that the
/// position maps to, so 0 at the top reads as 100.
class GainSliderInterface : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  GainSliderInterface(QSlider* slider, SliderId id)
      : QAccessibleWidget(slider, QAccessible::Slider), id_(id) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) return QString::number(Percent()) + QLatin1Char('%');
    return QAccessibleWidget::text(type);
  }
  QVariant currentValue() const override { return QVariant::fromValue(Percent()); }
  void setCurrentValue(const QVariant& value) override {
    // The position whose gain is nearest: percent p stands at 100 - p.
    Slider()->setValue(Slider()->maximum() - qBound(0, value.toInt(), 100));
  }
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  QSlider* Slider() const { return static_cast<QSlider*>(widget()); }
  int Percent() const {
    int percent = 0;
    Swallowed(
        [&] { percent = static_cast<int>(GainPercent(SliderParameter(id_, Slider()->value()))); });
    return percent;
  }

  SliderId id_;
};

QAccessibleInterface* GainSliderFactory(const QString&, QObject* object) {
  auto* slider = qobject_cast<QSlider*>(object);
  if (slider == nullptr) return nullptr;
  const QVariant id = slider->property(kGainSliderProperty);
  if (!id.isValid()) return nullptr;
  return new GainSliderInterface(slider, static_cast<SliderId>(id.toInt()));
}

}  // namespace

void SayGainInPercent(QSlider* slider, SliderId id) {
  static const bool installed = [] {
    QAccessible::installFactory(&GainSliderFactory);
    return true;
  }();
  static_cast<void>(installed);
  slider->setProperty(kGainSliderProperty, static_cast<int>(id));
}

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
