#pragma once
// The two capitalisation repairs.

namespace vexlora {

enum class CapsMode { Sentences, Words };

} // namespace vexlora
