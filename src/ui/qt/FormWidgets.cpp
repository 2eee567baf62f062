#include "ui/qt/FormWidgets.h"

#include <QStyleOptionSlider>
#include <QToolTip>

#include "ui/qt/Accessibility.h"

namespace corvane {

QRect Pixels(const form::TwipsRect& place) {
  return QRect(place.left / kTwipsPerPixel, place.top / kTwipsPerPixel,
               place.width / kTwipsPerPixel, place.height / kTwipsPerPixel);
}

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QSlider* MakeSlider(QWidget* parent, const form::SliderSettings& settings) {
  auto* slider = new FocusedSlider(settings.vertical ? Qt::Vertical : Qt::Horizontal, parent);
  // A screen reader hears a gain as the gain in percent, not the position, whose 0 is at the
  // top, at full gain. Before anything asks for the slider's accessible interface.
  if (settings.id != SliderId::slCF) SayGainInPercent(slider, settings.id);
  slider->setRange(form::kSliderMinimum, form::kSliderMaximum);
  slider->setValue(StartingPosition(settings.id));
  slider->setSingleStep(form::kSliderLine);
  slider->setPageStep(form::kSliderPage);
  slider->setTickInterval(settings.tickInterval);
  slider->setTickPosition(QSlider::TicksBelow);  // right of the track when vertical
  // A drag reports its position when the thumb is let go, not at every step on the way.
  slider->setTracking(false);
  slider->setGeometry(Pixels(settings.control.place));
  if (settings.vertical) {
    // 0 at the top, and the arrow keys and wheel move the thumb the way they point.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
  }
  return slider;
}

/// The open dialog's filter as Qt writes it: "Name (*.a *.b);;Tutti i files (*)".
QString QtFilter(const form::OpenDialog& dialog) {
  QStringList entries;
  for (const form::FileFilter& filter : dialog.filters) {
    QStringList patterns;
    for (const std::string& extension : filter.extensions)
      patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    entries << QString::fromStdString(filter.name) + QStringLiteral(" (") +
                   patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

QKeySequence KeysOf(const form::Shortcut& shortcut) {
  if (shortcut.key == 0) return QKeySequence(Qt::Key_Escape);
  Qt::KeyboardModifiers modifiers;
  if (shortcut.control) modifiers |= Qt::ControlModifier;
  if (shortcut.shift) modifiers |= Qt::ShiftModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(shortcut.key)));
}

void ShowBesideThumb(QSlider* slider, const QString& tip) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.upsideDown = slider->orientation() == Qt::Horizontal
                          ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                          : !slider->invertedAppearance();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  option.subControls = QStyle::SC_SliderHandle;
  const QRect thumb =
      slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  // Right of a vertical thumb, below a horizontal one: where the pointer does not cover it.
  const QPoint at = slider->orientation() == Qt::Vertical ? thumb.topRight() + QPoint(4, 0)
                                                          : thumb.bottomLeft() + QPoint(0, 4);
  QToolTip::showText(slider->mapToGlobal(at), tip, slider, QRect(), 2000);
}

}  // namespace corvane
