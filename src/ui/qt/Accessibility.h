#pragma once
// What the window adds for keyboard and screen-reader users around the form's controls,
// without changing how they look or where they stand.

#include <QSlider>
#include <QString>

#include "ui/Toolkit.h"

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace corvane {

/// Return and keypad Enter press the focused `button` as Space does. No button becomes a
/// default button: Return pressed elsewhere presses nothing.
void PressOnReturn(QAbstractButton* button);

/// Sets the accessible description of `widget`; a screen reader hears of it only when it
/// changes.
void Describe(QWidget* widget, const QString& description);

/// Describes a header box as showing a field of the loaded file's header, followed by its
/// tooltip whenever it has one, which an explicit description would otherwise hide.
void DescribeHeaderBox(QLineEdit* box);

/// A screen reader reads `slider`, a gain slider, with the gain in percent as its value (100
/// at the top), and sets it the same way.
void SayGainInPercent(QSlider* slider, SliderId id);

/// A slider whose focus shows as clearly as a button's, and when a button's does (once the
/// keyboard has moved the focus): a line in the colour of a focused button's outline around
/// its visible part.
class FocusedSlider : public QSlider {
 public:
  FocusedSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
