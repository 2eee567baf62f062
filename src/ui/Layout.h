#pragma once

namespace corvane {

void ApplyLayout();  // the window's Resize: keeps the scope filling the window

}  // namespace corvane
