#include "platform/foundation/NSDate.h"

#include <chrono>

namespace kelvane::inline platform {

NSDate NSDate::date() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return NSDate(std::chrono::duration<double>(sinceEpoch).count());
}

}  // namespace kelvane::inline platform
