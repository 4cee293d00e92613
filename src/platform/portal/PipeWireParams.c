/*
 * Writes SPA parameter objects into memory the caller lends and returns pointers into it. One
 * function describes the formats for connecting a stream, another the buffers and metadata to ask
 * for once the format is known, and a third attaches a core listener. Nothing is allocated here,
 * so the buffer must stay untouched until PipeWire has been given the pointers.
 */
#include "PipeWireParams.h"

#include <pipewire/core.h>
#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/buffers.h>
#include <spa/param/format.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

/* Room for a 256x256 pointer bitmap: KWin asks that much, mutter more; the
 * position is all that is read. */
#define CURSOR_META_SIZE(w, h)                                                                     \
    (int)(sizeof(struct spa_meta_cursor) + sizeof(struct spa_meta_bitmap) + (size_t)(w) * (h)*4)

const struct spa_pod* huetap_format_param(uint8_t* buffer, size_t size, int max_fps) {
    struct spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, (uint32_t)size);
    struct spa_rectangle def = SPA_RECTANGLE(1920, 1080), min = SPA_RECTANGLE(1, 1),
                         max = SPA_RECTANGLE(16384, 16384);
    struct spa_fraction rate0 = SPA_FRACTION(0, 1), rateMax = SPA_FRACTION(360, 1);
    struct spa_fraction capDef = SPA_FRACTION(max_fps, 1), capMin = SPA_FRACTION(0, 1),
                        capMax = SPA_FRACTION(max_fps, 1);
    /* The first entry of a choice is its default, hence BGRx twice in a count of 3. A framerate of
       0/1 stands for a variable rate, and maxFramerate carries the cap: max_fps 15 gives 15/1 as
       both default and upper bound. */
    return spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&def, &min, &max),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate0, &rate0, &rateMax),
        SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&capDef, &capMin, &capMax));
}

uint32_t huetap_buffer_params(uint8_t* buffer, size_t size, int count,
                              const struct spa_pod** params) {
    struct spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, (uint32_t)size);
    /* dataType is a bit mask, one bit per memory kind. A count of 4 asks for 4 buffers and accepts
       1 to 4. */
    params[0] = spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)),
        SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(count, 1, count));
    /* pictureIn() reads the corrupted flag from this header. */
    params[1] = spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,
                                           SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
                                           SPA_PARAM_META_size,
                                           SPA_POD_Int((int)sizeof(struct spa_meta_header)));
    /* A range lets producers with other bitmap sizes agree; the default holds 256 * 256 * 4 =
       262144 bytes of pixels plus the two structs. */
    params[2] = spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(CURSOR_META_SIZE(256, 256), CURSOR_META_SIZE(1, 1),
                                 CURSOR_META_SIZE(1024, 1024)));
    return 3;
}

/* PipeWire keeps both pointers, so listener and events must outlive the registration. */
void huetap_core_add_listener(struct pw_core* core, struct spa_hook* listener,
                              const struct pw_core_events* events, void* data) {
    pw_core_add_listener(core, listener, events, data);
}
