#include "core/os/time.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace test_time {

class TimeTest : public testing::Test {
protected:
	Time *time = nullptr;
	void SetUp() override { time = memnew(Time); }
	void TearDown() override { memdelete(time); }
};

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

// The fields of a dictionary as "y-m-d w h:m:s", with absent keys as "_".
std::string fields(const Dictionary &p_dict) {
	std::string out;
	const char *keys[] = { "year", "month", "day", "weekday", "hour", "minute", "second" };
	const char *separators[] = { "-", "-", " ", " ", ":", ":", "" };
	for (int i = 0; i < 7; i++) {
		out += p_dict.has(keys[i]) ? std::to_string(int64_t(p_dict[keys[i]])) : "_";
		out += separators[i];
	}
	return out;
}

// Seconds of a day, for building Unix times of dates by hand.
constexpr int64_t DAY = 86400;

TEST_F(TimeTest, UnixTimesSplitIntoProlepticGregorianDates) {
	struct Case {
		int64_t unix_time;
		const char *datetime;
		const char *fields;
	};
	// Days from 1970 to 2000-02-29: 30 years with 7 leap days, then 31 + 28 days.
	const int64_t leap_day_2000 = (30 * 365 + 7 + 31 + 28) * DAY;
	// Days from 1900-01-01 to 1970-01-01: 70 years with 17 leap days (1900 is not a leap year).
	const int64_t year_1900 = -(70 * 365 + 17) * DAY;
	// 1970 years back, 477 of them leap years (year 0 included).
	const int64_t year_0 = -(1970 * 365 + 478) * DAY;
	const int64_t year_10000 = (8030 * 365 + 1947) * DAY;
	const Case cases[] = {
		{ 0, "1970-01-01T00:00:00", "1970-1-1 4 0:0:0" },
		{ -1, "1969-12-31T23:59:59", "1969-12-31 3 23:59:59" },
		{ -DAY, "1969-12-31T00:00:00", "1969-12-31 3 0:0:0" },
		{ leap_day_2000, "2000-02-29T00:00:00", "2000-2-29 2 0:0:0" },
		{ year_1900, "1900-01-01T00:00:00", "1900-1-1 1 0:0:0" },
		{ year_1900 + 59 * DAY, "1900-03-01T00:00:00", "1900-3-1 4 0:0:0" },
		{ year_0, "0000-01-01T00:00:00", "0-1-1 6 0:0:0" },
		{ year_0 - 1, "-001-12-31T23:59:59", "-1-12-31 5 23:59:59" },
		{ year_10000, "10000-01-01T00:00:00", "10000-1-1 6 0:0:0" },
		{ 1700000000, "2023-11-14T22:13:20", "2023-11-14 2 22:13:20" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(time->get_datetime_string_from_unix_time(c.unix_time)), c.datetime) << c.unix_time;
		EXPECT_EQ(fields(time->get_datetime_dict_from_unix_time(c.unix_time)), c.fields) << c.unix_time;
		// Back again through the dictionary and through the text.
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(time->get_datetime_dict_from_unix_time(c.unix_time)), c.unix_time);
		EXPECT_EQ(time->get_unix_time_from_datetime_string(c.datetime), c.unix_time);
	}
	EXPECT_EQ(text(time->get_datetime_string_from_unix_time(0, true)), "1970-01-01 00:00:00");
	EXPECT_EQ(text(time->get_date_string_from_unix_time(-1)), "1969-12-31");
	EXPECT_EQ(text(time->get_time_string_from_unix_time(-1)), "23:59:59");
	EXPECT_EQ(fields(time->get_date_dict_from_unix_time(-1)), "1969-12-31 3 _:_:_");
	EXPECT_EQ(fields(time->get_time_dict_from_unix_time(-1)), "_-_-_ _ 23:59:59");

	// The walk over the years is bounded: the ends of the 64-bit range come back at once.
	const Dictionary far = time->get_datetime_dict_from_unix_time(INT64_MAX);
	EXPECT_EQ(int64_t(far["year"]), 292277026596);
	EXPECT_EQ(int64_t(time->get_datetime_dict_from_unix_time(INT64_MIN)["year"]), -292277022657);
}

TEST_F(TimeTest, DictionariesAreCheckedInOrder) {
	struct Case {
		Dictionary dict;
		const char *condition;
		const char *message;
	};
	auto make = [](int64_t p_year, int p_month, int p_day, int p_hour, int p_minute, int p_second) {
		Dictionary d;
		d["year"] = p_year;
		d["month"] = p_month;
		d["day"] = p_day;
		d["hour"] = p_hour;
		d["minute"] = p_minute;
		d["second"] = p_second;
		return d;
	};
	const Case cases[] = {
		{ make(2000, 0, 40, 99, 0, 0), "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ make(2000, -1, 1, 0, 0, 0), "month < 0", "Invalid month value of: -1." },
		{ make(2000, 13, 1, 0, 0, 0), "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ make(2000, 1, 1, 24, 60, 0), "hour > 23", "Invalid hour value of: 24." },
		{ make(2000, 1, 1, -1, 0, 0), "hour < 0", "Invalid hour value of: -1." },
		{ make(2000, 1, 1, 0, 60, 0), "minute > 59", "Invalid minute value of: 60." },
		{ make(2000, 1, 1, 0, -1, 0), "minute < 0", "Invalid minute value of: -1." },
		{ make(2000, 1, 1, 0, 0, 60), "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ make(2000, 1, 1, 0, 0, -1), "second < 0", "Invalid second value of: -1." },
		{ make(2000, 1, 0, 0, 0, 0), "day == 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
		{ make(2000, 1, -3, 0, 0, 0), "day < 0", "Invalid day value of: -3." },
		{ make(1900, 2, 29, 0, 0, 0), "day > days_in_this_month", "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
		{ make(INT64_MAX, 1, 1, 0, 0, 0), nullptr, "Invalid year value of: 9223372036854775807, which is beyond the range of Unix times." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(c.dict), 0);
		// The text needs no Unix time, so a far year is written whole.
		EXPECT_EQ(text(time->get_datetime_string_from_datetime_dict(c.dict, false)), c.condition ? "" : "9223372036854775807-01-01T00:00:00");
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
		if (c.condition) {
			EXPECT_EQ(capture.reports[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
			ASSERT_EQ(capture.count(), 2u);
			EXPECT_EQ(capture.reports[1].error, std::string("Condition \"") + c.condition + "\" is true. Returning: \"\"");
		}
	}

	ReportCapture capture;
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(Dictionary()), 0);
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(Dictionary(), true), String());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Invalid datetime Dictionary: Dictionary is empty");
	EXPECT_EQ(capture.reports[1].message, "Invalid datetime Dictionary: Dictionary is empty.");

	Dictionary only_weekday;
	only_weekday["weekday"] = 3;
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(only_weekday), 0) << "every field takes its default";
	Dictionary last_second = make(1969, 12, 31, 23, 59, 59);
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(last_second), -1);
	EXPECT_EQ(text(time->get_datetime_string_from_datetime_dict(last_second, true)), "1969-12-31 23:59:59");
}

TEST_F(TimeTest, Iso8601TextsParse) {
	struct Case {
		const char *text;
		const char *fields;
	};
	const Case cases[] = {
		{ "2024-01-15T12:34:56", "2024-1-15 1 12:34:56" },
		{ "2024-01-15 12:34:56", "2024-1-15 1 12:34:56" },
		{ "2024-01-15", "2024-1-15 1 0:0:0" },
		{ "12:34:56", "1970-1-1 4 12:34:56" },
		{ "T12:00:00", "1970-1-1 4 12:0:0" }, // A leading T is no separator.
		{ "-0044-03-15", "-44-3-15 4 0:0:0" },
		{ "2024-13-45T25:61:99", "2024-13-45 5 25:61:99" }, // Parsed, not checked; month 13 is the next year.
		{ "10:20:30.5Z", "1970-1-1 4 10:20:30" },
		{ "2024-01-15T10:20:30+02:00", "2024-1-15 1 10:20:30" },
		{ "hello", "1970-1-1 4 0:0:0" },
		{ "2024-01-15t12:34:56", "2024-1-15 1 0:0:0" }, // A lower-case t is no separator: a date with junk.
		{ "2024-300-01", "2024-44-1 3 0:0:0" }, // Only the month's low 8 bits are kept.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(fields(time->get_datetime_dict_from_datetime_string(c.text, true)), c.fields) << c.text;
	}
	EXPECT_EQ(fields(time->get_datetime_dict_from_datetime_string("2024-01-15", false)), "2024-1-15 _ 0:0:0");

	ReportCapture capture;
	EXPECT_TRUE(time->get_datetime_dict_from_datetime_string("2024-01-15T12:34", true).is_empty());
	EXPECT_EQ(time->get_unix_time_from_datetime_string("2024-01"), -1);
	EXPECT_EQ(time->get_unix_time_from_datetime_string("2024-13-45T25:61:99"), 0);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"array.size() < 3\" is true. Returning: Dictionary()");
	EXPECT_EQ(capture.reports[0].message, "Invalid ISO 8601 time string.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"array.size() < 3\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[1].message, "Invalid ISO 8601 date string.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"month > 12\" is true. Returning: 0");
	EXPECT_EQ(time->get_unix_time_from_datetime_string("hello"), 0);
}

TEST_F(TimeTest, OffsetTexts) {
	struct Case {
		int64_t minutes;
		const char *expected;
	};
	const Case cases[] = {
		{ -330, "-05:30" }, { 0, "+00:00" }, { 345, "+05:45" }, { 6000, "+100:00" }, { INT64_MIN, "-153722867280912930:08" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(time->get_offset_string_from_offset_minutes(c.minutes)), c.expected);
	}
}

// An OS with a fixed clock and zone.
class ClockOS : public TestOS {
public:
	DateTime get_datetime(bool p_utc) const override {
		DateTime dt;
		dt.year = 2024;
		dt.month = MONTH_MARCH;
		dt.day = 31;
		dt.weekday = WEEKDAY_SUNDAY;
		dt.hour = p_utc ? 1 : 3;
		dt.minute = 5;
		dt.second = 9;
		dt.dst = !p_utc;
		return dt;
	}
	TimeZoneInfo get_time_zone_info() const override {
		TimeZoneInfo info;
		info.bias = 120;
		info.name = "CEST";
		return info;
	}
	double get_unix_time() const override { return 1711847109.25; }
};

TEST_F(TimeTest, SystemClockThroughTheOS) {
	ClockOS os;
	EXPECT_EQ(text(time->get_datetime_string_from_system(true)), "2024-03-31T01:05:09");
	EXPECT_EQ(text(time->get_datetime_string_from_system(false, true)), "2024-03-31 03:05:09");
	EXPECT_EQ(text(time->get_date_string_from_system()), "2024-03-31");
	EXPECT_EQ(text(time->get_time_string_from_system(true)), "01:05:09");
	const Dictionary utc = time->get_datetime_dict_from_system(true);
	EXPECT_EQ(fields(utc), "2024-3-31 0 1:5:9");
	EXPECT_FALSE(bool(utc["dst"]));
	EXPECT_TRUE(bool(time->get_datetime_dict_from_system(false)["dst"]));
	EXPECT_EQ(utc.size(), 8);
	EXPECT_EQ(String(utc.get_key_at_index(7)), "dst");
	EXPECT_EQ(fields(time->get_date_dict_from_system()), "2024-3-31 0 _:_:_");
	EXPECT_EQ(fields(time->get_time_dict_from_system()), "_-_-_ _ 3:5:9");
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(utc), 1711847109);
	const Dictionary zone = time->get_time_zone_from_system();
	EXPECT_EQ(int64_t(zone["bias"]), 120);
	EXPECT_EQ(String(zone["name"]), "CEST");
	EXPECT_EQ(String(zone.get_key_at_index(0)), "bias");
	EXPECT_EQ(time->get_unix_time_from_system(), 1711847109.25);
	const uint64_t usec = time->get_ticks_usec();
	EXPECT_LE(usec / 1000, time->get_ticks_msec());
}

TEST_F(TimeTest, OneSingletonAndTheScriptInterface) {
	EXPECT_EQ(Time::get_singleton(), time);
	ReportCapture capture;
	Time *second = memnew(Time);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"singleton\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Singleton for Time already exists.");
	memdelete(second);
	EXPECT_EQ(Time::get_singleton(), time);

	List<MethodInfo> methods;
	ClassDB::get_method_list("Time", &methods, true);
	EXPECT_EQ(methods.size(), 21);
	MethodBind *bind = ClassDB::get_method("Time", "get_datetime_string_from_system");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(bind->get_default_argument_count(), 2);
	EXPECT_TRUE(bind->is_const());
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER", &found), 12);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "WEEKDAY_SATURDAY"), StringName("Weekday"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "MONTH_MAY"), StringName("Month"));

	// Called by name, with the defaults filling in.
	ClockOS os;
	EXPECT_EQ(String(time->call("get_datetime_string_from_system")), String(time->call("get_datetime_string_from_system", false, false)));
}

} // namespace test_time
