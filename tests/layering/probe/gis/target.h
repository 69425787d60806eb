// What the probes under frame/probe reach, up the stack.
#pragma once

namespace probe {
constexpr int kGisTarget = 1;
}
