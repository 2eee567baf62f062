#pragma once

namespace corvane {

void RunStartUp();  // the window's Load: hook, then the three mappings

}  // namespace corvane
