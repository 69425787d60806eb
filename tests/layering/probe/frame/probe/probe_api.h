// A header of frame/probe that reaches nothing above frame/.
#pragma once

namespace probe {
constexpr int kProbeApi = 3;
}
