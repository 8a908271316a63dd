/* The boundary of the zone module, velorin-zones.so: the time-zone database
   on date/tz and the C++ library it needs, opened by the program at the first
   name so that neither is loaded before. Only C crosses it: plain types, texts
   as pointers with lengths into the caller's buffers, no allocation, no
   exception. Every function answers 0 for "no" on any input. */
#ifndef VELORIN_PLACES_ZONE_MODULE_H
#define VELORIN_PLACES_ZONE_MODULE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The boundary's version: the program uses no module of another. */
#define VELORIN_ZONES_INTERFACE 1

/* A local clock reading, to the minute. */
struct velorin_zones_local_time {
  int year;
  int month;
  int day;
  int hour;
  int minute;
};

/* How the zone's clocks stood at the local time. */
enum velorin_zones_clock_case {
  VELORIN_ZONES_ORDINARY = 0,
  VELORIN_ZONES_LOCAL_MEAN_TIME = 1,
  VELORIN_ZONES_SKIPPED = 2,
  VELORIN_ZONES_REPEATED = 3
};

/* What velorin_zones_read answers besides the abbreviation. */
struct velorin_zones_reading {
  int offset_minutes; /* east positive */
  int summer_minutes;
  int clock_case;             /* a velorin_zones_clock_case */
  size_t abbreviation_length; /* the whole abbreviation's, also when it did not fit */
};

/* The boundary's version, VELORIN_ZONES_INTERFACE of the module's build. */
int velorin_zones_interface(void);

/* 1 when the name is a zone of the database, letter case ignored: its
   spelling goes to spelled (what fits of capacity bytes) and its whole length
   to *length. */
int velorin_zones_spelled(const char* name, size_t name_length, char* spelled, size_t capacity,
                          size_t* length);

/* 1 when the zone's clocks can be read at the local time: the reading, and
   its abbreviation in abbreviation (what fits of capacity bytes). */
int velorin_zones_read(const char* zone, size_t zone_length,
                       const struct velorin_zones_local_time* local,
                       struct velorin_zones_reading* reading, char* abbreviation, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
