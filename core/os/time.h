#pragma once

// `Time`: the calendar service, one object published as the "Time" singleton. It converts between
// Unix times (whole seconds since 1970-01-01 00:00:00, split as if UTC), date-time dictionaries and
// ISO 8601 texts, and reads the machine's clock, time zone and tick counters through the OS.
//
// Every year, year 0 and negative years included, follows the proleptic Gregorian calendar; time
// zones, daylight saving and leap seconds are the caller's. The conversions keep no state and may run
// on any thread at once.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/time_enums.h"
#include "core/variant/dictionary.h"

class Time : public Object {
	OVCLASS(Time, Object);

	static inline Time *singleton = nullptr;

protected:
	static void _bind_methods();

public:
	static Time *get_singleton() { return singleton; }

	// Conversions.
	Dictionary get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_date_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_time_dict_from_unix_time(int64_t p_unix_time_val) const;
	String get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space = false) const;
	String get_date_string_from_unix_time(int64_t p_unix_time_val) const;
	String get_time_string_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday = true) const;
	String get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space = false) const;
	int64_t get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const;
	int64_t get_unix_time_from_datetime_string(const String &p_datetime) const;
	String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const;

	// The system clock.
	Dictionary get_datetime_dict_from_system(bool p_utc = false) const;
	Dictionary get_date_dict_from_system(bool p_utc = false) const;
	Dictionary get_time_dict_from_system(bool p_utc = false) const;
	String get_datetime_string_from_system(bool p_utc = false, bool p_use_space = false) const;
	String get_date_string_from_system(bool p_utc = false) const;
	String get_time_string_from_system(bool p_utc = false) const;
	Dictionary get_time_zone_from_system() const;
	double get_unix_time_from_system() const;
	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;

	Time();
	virtual ~Time();
};

VARIANT_ENUM_CAST(Month);
VARIANT_ENUM_CAST(Weekday);
