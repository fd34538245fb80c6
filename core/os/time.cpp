#include "core/os/time.h"

#include "core/math/math_funcs.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

// The calendar conversions, then the system clock, then the script interface.

#define UNIX_EPOCH_YEAR_AD 1970 // 1970
#define SECONDS_PER_DAY (24 * 60 * 60) // 86400
#define DAYS_PER_400_YEARS 146097 // Every 400 consecutive years hold 97 leap years.
#define IS_LEAP_YEAR(m_year) (((m_year) % 4 == 0) && (((m_year) % 100 != 0) || ((m_year) % 400 == 0)))
#define YEAR_SIZE(m_year) (IS_LEAP_YEAR(m_year) ? 366 : 365)

static const uint8_t MONTH_DAYS_TABLE[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 }
};

static _FORCE_INLINE_ int64_t _time_floor_div(int64_t p_a, int64_t p_b) {
	const int64_t q = p_a / p_b;
	return (p_a % p_b != 0 && ((p_a < 0) != (p_b < 0))) ? q - 1 : q;
}

// The days from 1970-01-01 to the first of January of p_year, negative before it. Whole 400-year
// cycles are counted at once, so the walk takes at most 399 steps whatever the year; 128 bits hold
// the count of any 64-bit year.
static __int128 _time_days_to_year(int64_t p_year) {
	const __int128 years = (__int128)p_year - UNIX_EPOCH_YEAR_AD;
	__int128 cycles = years / 400;
	if (years % 400 < 0) {
		cycles -= 1;
	}
	__int128 days = cycles * DAYS_PER_400_YEARS;
	const int64_t cycle_start = (int64_t)(UNIX_EPOCH_YEAR_AD + cycles * 400);
	for (int64_t year = cycle_start; year < p_year; year++) {
		days += YEAR_SIZE(year);
	}
	return days;
}

// The day index of a date from 1970-01-01. A month above 12 counts the whole year (month 13 is the
// first day after it), and one below 1 counts no month.
static __int128 _time_day_index(int64_t p_year, int p_month, int p_day) {
	__int128 day_number = (__int128)p_day - 1;
	const int months = CLAMP(p_month - 1, 0, 12);
	for (int i = 0; i < months; i++) {
		day_number += MONTH_DAYS_TABLE[IS_LEAP_YEAR(p_year)][i];
	}
	return day_number + _time_days_to_year(p_year);
}

// The calendar date of a Unix time, split as UTC.
struct TimeDate {
	int64_t year = UNIX_EPOCH_YEAR_AD;
	uint8_t month = MONTH_JANUARY;
	uint8_t day = 1;
	uint8_t weekday = WEEKDAY_THURSDAY;
};

static TimeDate _time_date_of(int64_t p_unix_time) {
	// The day number through a double, as the calendar has always computed it; a 64-bit time keeps
	// its day exact to well beyond any year a date can name.
	const int64_t day_number = (int64_t)Math::floor((double)p_unix_time / (double)SECONDS_PER_DAY);

	TimeDate date;
	const int64_t cycles = _time_floor_div(day_number, DAYS_PER_400_YEARS);
	int64_t days = day_number - cycles * DAYS_PER_400_YEARS;
	date.year = UNIX_EPOCH_YEAR_AD + cycles * 400;
	while (days >= YEAR_SIZE(date.year)) {
		days -= YEAR_SIZE(date.year);
		date.year++;
	}
	int month = 0;
	while (days >= MONTH_DAYS_TABLE[IS_LEAP_YEAR(date.year)][month]) {
		days -= MONTH_DAYS_TABLE[IS_LEAP_YEAR(date.year)][month];
		month++;
	}
	date.month = (uint8_t)(month + 1);
	date.day = (uint8_t)(days + 1);
	// 1970-01-01 was a Thursday.
	int64_t weekday = (day_number + 4) % 7;
	if (weekday < 0) {
		weekday += 7;
	}
	date.weekday = (uint8_t)weekday;
	return date;
}

struct TimeOfDay {
	int hour = 0;
	int minute = 0;
	int second = 0;
};

static TimeOfDay _time_of_day_of(int64_t p_unix_time) {
	int64_t seconds = p_unix_time % SECONDS_PER_DAY;
	if (seconds < 0) {
		seconds += SECONDS_PER_DAY;
	}
	TimeOfDay time;
	time.hour = (int)(seconds / 3600);
	time.minute = (int)((seconds / 60) % 60);
	time.second = (int)(seconds % 60);
	return time;
}

// Reads an ISO 8601 text into year, month, day, hour, minute and second; a malformed text reports and
// returns m_ret from the calling function.
#define PARSE_ISO8601_STRING(m_ret)                                                                      \
	int64_t year = UNIX_EPOCH_YEAR_AD;                                                                   \
	int month = MONTH_JANUARY;                                                                           \
	int day = 1;                                                                                         \
	int hour = 0;                                                                                        \
	int minute = 0;                                                                                      \
	int second = 0;                                                                                      \
	{                                                                                                    \
		bool has_date = false, has_time = false;                                                         \
		String date, time;                                                                               \
		if (p_datetime.find_char('T') > 0) {                                                             \
			has_date = has_time = true;                                                                  \
			PackedStringArray array = p_datetime.split("T");                                             \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string.");          \
			date = array[0];                                                                             \
			time = array[1];                                                                             \
		} else if (p_datetime.find_char(' ') > 0) {                                                      \
			has_date = has_time = true;                                                                  \
			PackedStringArray array = p_datetime.split(" ");                                             \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string.");          \
			date = array[0];                                                                             \
			time = array[1];                                                                             \
		} else if (p_datetime.find_char('-', 1) != -1) {                                                 \
			has_date = true;                                                                             \
			date = p_datetime;                                                                           \
		} else if (p_datetime.find_char(':') > 0) {                                                      \
			has_time = true;                                                                             \
			time = p_datetime;                                                                           \
		}                                                                                                \
		/* The split drops every "-", so a leading one is read back as the year's sign. */             \
		if (has_date) {                                                                                  \
			Vector<int> array = date.split_ints("-", false);                                             \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 date string.");              \
			year = array[0];                                                                             \
			month = array[1];                                                                            \
			day = array[2];                                                                              \
			if (date[0] == '-') {                                                                        \
				year *= -1;                                                                              \
			}                                                                                            \
		}                                                                                                \
		if (has_time) {                                                                                  \
			Vector<int> array = time.split_ints(":", false);                                             \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 time string.");              \
			hour = array[0];                                                                             \
			minute = array[1];                                                                           \
			second = array[2];                                                                           \
		}                                                                                                \
	}

// Reads a date-time dictionary; absent keys take the fields of 1970-01-01 00:00:00.
#define EXTRACT_FROM_DICTIONARY                                                                                      \
	const int64_t year = p_datetime.has(YEAR_KEY) ? int64_t(p_datetime[YEAR_KEY]) : int64_t(UNIX_EPOCH_YEAR_AD); \
	const int month = p_datetime.has(MONTH_KEY) ? int(p_datetime[MONTH_KEY]) : 1;                                \
	const int day = p_datetime.has(DAY_KEY) ? int(p_datetime[DAY_KEY]) : 1;                                      \
	const int hour = p_datetime.has(HOUR_KEY) ? int(p_datetime[HOUR_KEY]) : 0;                                   \
	const int minute = p_datetime.has(MINUTE_KEY) ? int(p_datetime[MINUTE_KEY]) : 0;                             \
	const int second = p_datetime.has(SECOND_KEY) ? int(p_datetime[SECOND_KEY]) : 0;

// Checks the fields in a fixed order; the first failing check reports and returns m_ret.
#define VALIDATE_YMDHMS(m_ret)                                                                                                                                                   \
	ERR_FAIL_COND_V_MSG(month == 0, m_ret, "Invalid month value of: " + itos(month) + ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values.");      \
	ERR_FAIL_COND_V_MSG(month < 0, m_ret, "Invalid month value of: " + itos(month) + ".");                                                                                       \
	ERR_FAIL_COND_V_MSG(month > 12, m_ret, "Invalid month value of: " + itos(month) + ". See the Time.Month enum for valid values.");                                           \
	ERR_FAIL_COND_V_MSG(hour > 23, m_ret, "Invalid hour value of: " + itos(hour) + ".");                                                                                         \
	ERR_FAIL_COND_V_MSG(hour < 0, m_ret, "Invalid hour value of: " + itos(hour) + ".");                                                                                          \
	ERR_FAIL_COND_V_MSG(minute > 59, m_ret, "Invalid minute value of: " + itos(minute) + ".");                                                                                   \
	ERR_FAIL_COND_V_MSG(minute < 0, m_ret, "Invalid minute value of: " + itos(minute) + ".");                                                                                    \
	ERR_FAIL_COND_V_MSG(second > 59, m_ret, "Invalid second value of: " + itos(second) + " (leap seconds are not supported).");                                                  \
	ERR_FAIL_COND_V_MSG(second < 0, m_ret, "Invalid second value of: " + itos(second) + ".");                                                                                    \
	ERR_FAIL_COND_V_MSG(day == 0, m_ret, "Invalid day value of: " + itos(day) + ", days are 1-indexed and cannot be 0.");                                                        \
	ERR_FAIL_COND_V_MSG(day < 0, m_ret, "Invalid day value of: " + itos(day) + ".");                                                                                             \
	/* The month is known to be 1 to 12 here, so it may index the table. */                                                                                                    \
	{                                                                                                                                                                            \
		const uint8_t days_in_this_month = MONTH_DAYS_TABLE[IS_LEAP_YEAR(year)][month - 1];                                                                                      \
		ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_ret, "Invalid day value of: " + itos(day) + " which is larger than the maximum for this month, " + itos(days_in_this_month) + "."); \
	}

// The Unix time of validated fields. A year so far from 1970 that its seconds do not fit 64 bits is
// reported instead of wrapping around.
#define YMDHMS_TO_UNIX_TIME(m_ret)                                                                                                                  \
	__int128 unix_time_wide = _time_day_index(year, month, day) * SECONDS_PER_DAY + (__int128)hour * 3600 + (__int128)minute * 60 + (__int128)second; \
	ERR_FAIL_COND_V_MSG(unix_time_wide > INT64_MAX || unix_time_wide < INT64_MIN, m_ret, "Invalid year value of: " + itos(year) + ", which is beyond the range of Unix times."); \
	const int64_t unix_time = (int64_t)unix_time_wide;

static const char *YEAR_KEY = "year";
static const char *MONTH_KEY = "month";
static const char *DAY_KEY = "day";
static const char *WEEKDAY_KEY = "weekday";
static const char *HOUR_KEY = "hour";
static const char *MINUTE_KEY = "minute";
static const char *SECOND_KEY = "second";
static const char *DST_KEY = "dst";

static void _time_insert_date(Dictionary &r_dict, int64_t p_year, int p_month, int p_day, int p_weekday) {
	r_dict[YEAR_KEY] = p_year;
	r_dict[MONTH_KEY] = p_month;
	r_dict[DAY_KEY] = p_day;
	r_dict[WEEKDAY_KEY] = p_weekday;
}

static void _time_insert_time(Dictionary &r_dict, int p_hour, int p_minute, int p_second) {
	r_dict[HOUR_KEY] = p_hour;
	r_dict[MINUTE_KEY] = p_minute;
	r_dict[SECOND_KEY] = p_second;
}

static String _time_date_text(int64_t p_year, int p_month, int p_day) {
	return vformat("%04d-%02d-%02d", p_year, p_month, p_day);
}

static String _time_datetime_text(const String &p_date, int p_hour, int p_minute, int p_second, bool p_use_space) {
	return p_use_space ? vformat("%s %02d:%02d:%02d", p_date, p_hour, p_minute, p_second) : vformat("%sT%02d:%02d:%02d", p_date, p_hour, p_minute, p_second);
}

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	const TimeDate date = _time_date_of(p_unix_time_val);
	const TimeOfDay time = _time_of_day_of(p_unix_time_val);
	Dictionary datetime;
	_time_insert_date(datetime, date.year, date.month, date.day, date.weekday);
	_time_insert_time(datetime, time.hour, time.minute, time.second);
	return datetime;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	const TimeDate date = _time_date_of(p_unix_time_val);
	Dictionary datetime;
	_time_insert_date(datetime, date.year, date.month, date.day, date.weekday);
	return datetime;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	const TimeOfDay time = _time_of_day_of(p_unix_time_val);
	Dictionary datetime;
	_time_insert_time(datetime, time.hour, time.minute, time.second);
	return datetime;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	const TimeDate date = _time_date_of(p_unix_time_val);
	const TimeOfDay time = _time_of_day_of(p_unix_time_val);
	return _time_datetime_text(_time_date_text(date.year, date.month, date.day), time.hour, time.minute, time.second, p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	const TimeDate date = _time_date_of(p_unix_time_val);
	return _time_date_text(date.year, date.month, date.day);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	const TimeOfDay time = _time_of_day_of(p_unix_time_val);
	return vformat("%02d:%02d:%02d", time.hour, time.minute, time.second);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	PARSE_ISO8601_STRING(Dictionary())
	Dictionary dict;
	dict[YEAR_KEY] = year;
	// Only the low 8 bits of a parsed month are kept, as the field's type has always done.
	dict[MONTH_KEY] = (uint8_t)month;
	dict[DAY_KEY] = day;
	if (p_weekday) {
		int64_t weekday = (int64_t)((_time_day_index(year, month, day) + 4) % 7);
		if (weekday < 0) {
			weekday += 7;
		}
		dict[WEEKDAY_KEY] = weekday;
	}
	dict[HOUR_KEY] = hour;
	dict[MINUTE_KEY] = minute;
	dict[SECOND_KEY] = second;
	return dict;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	EXTRACT_FROM_DICTIONARY
	VALIDATE_YMDHMS("")
	return _time_datetime_text(_time_date_text(year, month, day), hour, minute, second, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	EXTRACT_FROM_DICTIONARY
	VALIDATE_YMDHMS(0)
	YMDHMS_TO_UNIX_TIME(0)
	return unix_time;
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	PARSE_ISO8601_STRING(-1)
	VALIDATE_YMDHMS(0)
	YMDHMS_TO_UNIX_TIME(0)
	return unix_time;
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	String sign;
	uint64_t offset;
	if (p_offset_minutes < 0) {
		sign = "-";
		// Negated in unsigned arithmetic, so that the smallest 64-bit value has a magnitude too.
		offset = 0 - (uint64_t)p_offset_minutes;
	} else {
		sign = "+";
		offset = (uint64_t)p_offset_minutes;
	}
	// The hour count may exceed what a signed 64-bit value holds only by the one case above, which
	// divided by 60 always fits.
	const int64_t hours = (int64_t)(offset / 60);
	const int64_t minutes = (int64_t)(offset % 60);
	return vformat("%s%02d:%02d", sign, hours, minutes);
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary datetime;
	_time_insert_date(datetime, dt.year, dt.month, dt.day, dt.weekday);
	_time_insert_time(datetime, dt.hour, dt.minute, dt.second);
	datetime[DST_KEY] = dt.dst;
	return datetime;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary date;
	_time_insert_date(date, dt.year, dt.month, dt.day, dt.weekday);
	return date;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary time;
	_time_insert_time(time, dt.hour, dt.minute, dt.second);
	return time;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return _time_datetime_text(_time_date_text(dt.year, dt.month, dt.day), dt.hour, dt.minute, dt.second, p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return _time_date_text(dt.year, dt.month, dt.day);
}

String Time::get_time_string_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return vformat("%02d:%02d:%02d", dt.hour, dt.minute, dt.second);
}

Dictionary Time::get_time_zone_from_system() const {
	const OS::TimeZoneInfo info = OS::get_singleton()->get_time_zone_info();
	Dictionary timezone;
	timezone["bias"] = info.bias;
	timezone["name"] = info.name;
	return timezone;
}

double Time::get_unix_time_from_system() const {
	return OS::get_singleton()->get_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

void Time::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_unix_time", "unix_time_val"), &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_unix_time", "unix_time_val"), &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_unix_time", "unix_time_val"), &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_unix_time", "unix_time_val", "use_space"), &Time::get_datetime_string_from_unix_time, false);
	ClassDB::bind_method(D_METHOD("get_date_string_from_unix_time", "unix_time_val"), &Time::get_date_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_string_from_unix_time", "unix_time_val"), &Time::get_time_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_datetime_string", "datetime", "weekday"), &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_datetime_dict", "datetime", "use_space"), &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_dict", "datetime"), &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_string", "datetime"), &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_offset_string_from_offset_minutes", "offset_minutes"), &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_system", "utc"), &Time::get_datetime_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_system", "utc"), &Time::get_date_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_system", "utc"), &Time::get_time_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_system", "utc", "use_space"), &Time::get_datetime_string_from_system, false, false);
	ClassDB::bind_method(D_METHOD("get_date_string_from_system", "utc"), &Time::get_date_string_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_string_from_system", "utc"), &Time::get_time_string_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_zone_from_system"), &Time::get_time_zone_from_system);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_system"), &Time::get_unix_time_from_system);
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("get_ticks_usec"), &Time::get_ticks_usec);

	BIND_ENUM_CONSTANT(MONTH_JANUARY);
	BIND_ENUM_CONSTANT(MONTH_FEBRUARY);
	BIND_ENUM_CONSTANT(MONTH_MARCH);
	BIND_ENUM_CONSTANT(MONTH_APRIL);
	BIND_ENUM_CONSTANT(MONTH_MAY);
	BIND_ENUM_CONSTANT(MONTH_JUNE);
	BIND_ENUM_CONSTANT(MONTH_JULY);
	BIND_ENUM_CONSTANT(MONTH_AUGUST);
	BIND_ENUM_CONSTANT(MONTH_SEPTEMBER);
	BIND_ENUM_CONSTANT(MONTH_OCTOBER);
	BIND_ENUM_CONSTANT(MONTH_NOVEMBER);
	BIND_ENUM_CONSTANT(MONTH_DECEMBER);

	BIND_ENUM_CONSTANT(WEEKDAY_SUNDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_MONDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_TUESDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_WEDNESDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_THURSDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_FRIDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_SATURDAY);
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	// A second object never became the singleton and leaves the pointer to the first.
	if (singleton == this) {
		singleton = nullptr;
	}
}
