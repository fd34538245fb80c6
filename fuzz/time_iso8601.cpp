// Parses arbitrary text as an ISO 8601 date and time. Parsing must end on any text; whenever the
// parsed fields are a valid date and time, the Unix time read from the same text must split back into
// exactly those fields, with the weekday the parse gives, and its date text must read back to it.

#include "core/object/class_db.h"
#include "core/os/time.h"
#include "core/string/string_name.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

static Time *time_fuzz_time = nullptr;

static void time_fuzz_shutdown() {
	memdelete(time_fuzz_time);
	ClassDB::cleanup();
	StringName::cleanup();
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	time_fuzz_time = memnew(Time);
	atexit(&time_fuzz_shutdown);
	return 0;
}

static bool time_fuzz_valid(const Dictionary &p_dict) {
	static const int month_days[12] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
	const int64_t year = p_dict["year"];
	const int64_t month = p_dict["month"];
	const int64_t day = p_dict["day"];
	const int64_t hour = p_dict["hour"];
	const int64_t minute = p_dict["minute"];
	const int64_t second = p_dict["second"];
	if (month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || day < 1) {
		return false;
	}
	const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
	return day <= (month == 2 && !leap ? 28 : month_days[month - 1]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 256) {
		return 0;
	}
	const String text = String::utf8((const char *)p_data, (int64_t)p_size);
	const Dictionary parsed = time_fuzz_time->get_datetime_dict_from_datetime_string(text, true);
	const int64_t unix_time = time_fuzz_time->get_unix_time_from_datetime_string(text);
	if (parsed.is_empty()) {
		// Both readers refuse the same texts.
		if (unix_time != -1) {
			abort();
		}
		return 0;
	}
	// The dictionary keeps only the low 8 bits of the month, so a month beyond them can look valid there
	// while the Unix-time reading refuses it with 0.
	if (!time_fuzz_valid(parsed) || unix_time == 0) {
		return 0;
	}
	const Dictionary split = time_fuzz_time->get_datetime_dict_from_unix_time(unix_time);
	const char *const keys[] = { "year", "month", "day", "weekday", "hour", "minute", "second" };
	for (const char *key : keys) {
		if (int64_t(split[key]) != int64_t(parsed[key])) {
			abort();
		}
	}
	const String date_text = time_fuzz_time->get_datetime_string_from_unix_time(unix_time, false);
	if (time_fuzz_time->get_unix_time_from_datetime_string(date_text) != unix_time) {
		abort();
	}
	return 0;
}
