#pragma once
/* The parameters the screen-cast streams ask for, built in C because the SPA
 * builder macros are C (compound literals); and the core's listener, whose
 * macro casts in C's way. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct spa_pod;
struct spa_hook;
struct pw_core;
struct pw_core_events;

/* The format to offer: raw BGRx or BGRA, any size, at most `max_fps` frames a
 * second, and no DMA-BUF modifier, so producers offer shared memory only. */
const struct spa_pod* huetap_format_param(uint8_t* buffer, size_t size, int max_fps);

/* After the format is set: `count` buffers in shared memory, and the header
 * and cursor metadata. Fills `params` (room for 3) and returns how many. */
uint32_t huetap_buffer_params(uint8_t* buffer, size_t size, int count,
                              const struct spa_pod** params);

/* pw_core_add_listener(). */
void huetap_core_add_listener(struct pw_core* core, struct spa_hook* listener,
                              const struct pw_core_events* events, void* data);

#ifdef __cplusplus
}
#endif
