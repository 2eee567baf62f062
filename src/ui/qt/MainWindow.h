#pragma once
// The Qt main window (not written yet).
