#pragma once

namespace corvane {

/// The room the scope keeps to the right of it and below it, in twips; the latter leaves 45
/// twips above the status bar.
inline constexpr double kPictureRightMargin = 120.0;
inline constexpr double kPictureBottomMargin = 420.0;

/// Run whenever the window is resized: the scope fills the window less its margins, each
/// dimension on its own.
void ApplyLayout();

}  // namespace corvane
