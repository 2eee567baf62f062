#pragma once
// The form's description as Qt's widgets take it: places in pixels, texts, sliders, the open
// dialog's filter and the shortcuts' keys.

#include <QKeySequence>
#include <QRect>
#include <QSlider>
#include <QString>
#include <string_view>

#include "ui/Form.h"

namespace corvane {

/// Qt's pixels are logical ones: 15 twips each at any scale.
inline constexpr unsigned kPixelsPerInch = 1440 / kTwipsPerPixel;

QRect Pixels(const form::TwipsRect& place);
QString FromView(std::string_view text);
/// A slider with the form's settings, at its place, its thumb where the window opens with it.
QSlider* MakeSlider(QWidget* parent, const form::SliderSettings& settings);
/// The open dialog's filter as Qt writes it: "Name (*.a *.b);;Tutti i files (*)".
QString QtFilter(const form::OpenDialog& dialog);
QKeySequence KeysOf(const form::Shortcut& shortcut);
/// Shows `tip` as the slider's tooltip beside its thumb.
void ShowBesideThumb(QSlider* slider, const QString& tip);

}  // namespace corvane
