// Guard pages with VirtualAlloc and VirtualProtect.
#include "GuardedBytes.h"

#include <windows.h>

namespace huetap {

// Commits the rounded-up pages plus two more, then bars access to the first and last, so the
// usable bytes lie between them.
GuardedBytes::GuardedBytes(size_t bytes) : bytes_(bytes) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    span_ = ((bytes + page_ - 1) / page_ + 2) * page_;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, span_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
    VirtualProtect(base_ + span_ - page_, page_, PAGE_NOACCESS, &old);
}

GuardedBytes::~GuardedBytes() {
    // MEM_RELEASE requires a size of 0 and frees the whole reservation.
    VirtualFree(base_, 0, MEM_RELEASE);
}

} // namespace huetap
