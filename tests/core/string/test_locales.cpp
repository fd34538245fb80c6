#include "core/string/translation_server.h"

#include "tests/core/string/ustring_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace test_locales {

using ustring_test_support::utf8_of;

std::vector<std::string> utf8_list(const Vector<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(utf8_of(s));
	}
	return out;
}

int64_t index_of(const std::vector<std::string> &p_list, const std::string &p_item) {
	for (size_t i = 0; i < p_list.size(); i++) {
		if (p_list[i] == p_item) {
			return (int64_t)i;
		}
	}
	return -1;
}

class Locales : public testing::Test {
protected:
	TranslationServer server;
};

TEST_F(Locales, TablesHaveTheirSizesAndOrder) {
	const std::vector<std::string> languages = utf8_list(server.get_all_languages());
	ASSERT_EQ(languages.size(), 615u);
	EXPECT_EQ(TranslationServer::language_map.size(), 615u);
	EXPECT_EQ(std::vector<std::string>(languages.begin(), languages.begin() + 3), (std::vector<std::string> { "aa", "ab", "ace" }));
	EXPECT_EQ(std::vector<std::string>(languages.end() - 3, languages.end()), (std::vector<std::string> { "zu", "zun", "zza" }));
	// A repeated row keeps the first place of its code.
	EXPECT_EQ(index_of(languages, "agr"), index_of(languages, "ain") + 1);
	EXPECT_EQ(index_of(languages, "cmn"), index_of(languages, "csb") + 1);
	EXPECT_EQ(index_of(languages, "csb"), index_of(languages, "ckb") + 1);
	EXPECT_EQ(index_of(languages, "lag"), index_of(languages, "ky") + 1);
	EXPECT_EQ(index_of(languages, "nan"), index_of(languages, "nah") + 1);
	EXPECT_EQ(index_of(languages, "cu"), index_of(languages, "cs") + 1);
	for (const char *absent : { "in", "iw", "no", "C" }) {
		EXPECT_EQ(index_of(languages, absent), -1) << absent;
	}

	const std::vector<std::string> scripts = utf8_list(server.get_all_scripts());
	ASSERT_EQ(scripts.size(), 191u);
	EXPECT_EQ(scripts.front(), "Adlm");
	EXPECT_EQ(scripts.back(), "Zanb");
	for (size_t i = 1; i < scripts.size(); i++) {
		EXPECT_LT(scripts[i - 1], scripts[i]) << "scripts are sorted by code";
	}
	for (const char *absent : { "Jpan", "Kore", "Zzzz", "Zyyy" }) {
		EXPECT_EQ(index_of(scripts, absent), -1) << absent;
	}

	const std::vector<std::string> countries = utf8_list(server.get_all_countries());
	ASSERT_EQ(countries.size(), 261u);
	EXPECT_EQ(countries.front(), "AC");
	EXPECT_EQ(countries.back(), "ZW");
	EXPECT_EQ(index_of(countries, "CQ"), index_of(countries, "CR") + 1);
	for (size_t i = 1; i < countries.size(); i++) {
		if (countries[i - 1] != "CR") {
			EXPECT_LT(countries[i - 1], countries[i]) << "countries are sorted except CR before CQ";
		}
	}

	EXPECT_EQ(TranslationServer::variant_map.size(), 4u);
	EXPECT_EQ(TranslationServer::locale_rename_map.size(), 4u);
	EXPECT_EQ(TranslationServer::country_rename_map.size(), 4u);
	ASSERT_EQ(TranslationServer::locale_script_info.size(), 18);
	const TranslationServer::LocaleScriptRecord &fulah = TranslationServer::locale_script_info[3];
	EXPECT_EQ(fulah.language, "ff");
	EXPECT_EQ(fulah.script, "Latn");
	EXPECT_TRUE(fulah.default_country.is_empty());
	EXPECT_EQ(fulah.supported_countries.size(), 12u);
	EXPECT_TRUE(fulah.supported_countries.has("SN"));
	const TranslationServer::LocaleScriptRecord &chinese = TranslationServer::locale_script_info[17];
	EXPECT_EQ(chinese.language, "zh");
	EXPECT_EQ(chinese.script, "Hant");
	EXPECT_EQ(chinese.default_country, "TW");
	EXPECT_EQ(chinese.supported_countries.size(), 3u);
}

TEST_F(Locales, NamesAreExactLookupsThatFallBackToTheCode) {
	struct Case {
		enum Kind { LANGUAGE,
			SCRIPT,
			COUNTRY } kind;
		const char *code;
		const char *name;
	};
	const Case cases[] = {
		{ Case::LANGUAGE, "aa", "Afar" },
		{ Case::LANGUAGE, "en", "English" },
		{ Case::LANGUAGE, "zza", "Zaza" },
		{ Case::LANGUAGE, "nb", "Norwegian Bokmål" },
		{ Case::LANGUAGE, "mi", "Māori" },
		{ Case::LANGUAGE, "miq", "Mískito" },
		{ Case::LANGUAGE, "gwi", "Gwichʼin" },
		{ Case::LANGUAGE, "mgo", "Metaʼ" },
		{ Case::LANGUAGE, "pro", "Old Provençal" },
		{ Case::LANGUAGE, "vo", "Volapük" },
		{ Case::LANGUAGE, "vro", "Võro" },
		{ Case::LANGUAGE, "yue", "Yue Chinese" },
		{ Case::LANGUAGE, "zh", "Chinese" },
		{ Case::LANGUAGE, "cmn", "Mandarin Chinese" },
		{ Case::LANGUAGE, "ayc", "Southern Aymara" },
		{ Case::LANGUAGE, "pa", "Panjabi" },
		{ Case::LANGUAGE, "ff", "Fulah" },
		{ Case::LANGUAGE, "shi", "Tachelhit" },
		{ Case::LANGUAGE, "fil", "Filipino" },
		{ Case::LANGUAGE, "tl", "Tagalog" },
		{ Case::LANGUAGE, "csb", "Kashubian" },
		{ Case::LANGUAGE, "lag", "Langi" },
		{ Case::LANGUAGE, "nan", "Min Nan Chinese" },
		// Outdated codes are not in the table, and codes are not standardized before the lookup.
		{ Case::LANGUAGE, "no", "no" },
		{ Case::LANGUAGE, "EN", "EN" },
		{ Case::LANGUAGE, "", "" },
		{ Case::SCRIPT, "Adlm", "Adlam" },
		{ Case::SCRIPT, "Arab", "Arabic" },
		{ Case::SCRIPT, "Cyrl", "Cyrillic" },
		{ Case::SCRIPT, "Deva", "Devanagari" },
		{ Case::SCRIPT, "Guru", "Gurmukhi" },
		{ Case::SCRIPT, "Hani", "Han" },
		{ Case::SCRIPT, "Hans", "Simplified Han" },
		{ Case::SCRIPT, "Hant", "Traditional Han" },
		{ Case::SCRIPT, "Latn", "Latin" },
		{ Case::SCRIPT, "Nagm", "Nag Mundari" },
		{ Case::SCRIPT, "Nshu", "Nüshu" },
		{ Case::SCRIPT, "Tfng", "Tifinagh" },
		{ Case::SCRIPT, "Vaii", "Vai" },
		{ Case::SCRIPT, "Zanb", "Zanabazar Square" },
		{ Case::SCRIPT, "Zzzz", "Zzzz" },
		{ Case::SCRIPT, "latn", "latn" },
		{ Case::COUNTRY, "AC", "Ascension Island" },
		{ Case::COUNTRY, "AN", "Netherlands Antilles" },
		{ Case::COUNTRY, "AX", "Åland Islands" },
		{ Case::COUNTRY, "BL", "St. Barthélemy" },
		{ Case::COUNTRY, "CI", "Côte d'Ivoire" },
		{ Case::COUNTRY, "CP", "Clipperton Island" },
		{ Case::COUNTRY, "CQ", "Island of Sark" },
		{ Case::COUNTRY, "CW", "Curaçao" },
		{ Case::COUNTRY, "DG", "Diego Garcia" },
		{ Case::COUNTRY, "EA", "Ceuta and Melilla" },
		{ Case::COUNTRY, "EU", "European Union" },
		{ Case::COUNTRY, "EZ", "Eurozone" },
		{ Case::COUNTRY, "FX", "France, Metropolitan" },
		{ Case::COUNTRY, "GB", "United Kingdom" },
		{ Case::COUNTRY, "IC", "Canary Islands" },
		{ Case::COUNTRY, "RE", "Réunion" },
		{ Case::COUNTRY, "TA", "Tristan da Cunha" },
		{ Case::COUNTRY, "TW", "Taiwan" },
		{ Case::COUNTRY, "US", "United States of America" },
		{ Case::COUNTRY, "XK", "Kosovo" },
		{ Case::COUNTRY, "ZW", "Zimbabwe" },
		// The rename to GB belongs to the standard form only.
		{ Case::COUNTRY, "UK", "UK" },
		{ Case::COUNTRY, "us", "us" },
	};
	for (const Case &c : cases) {
		const String code = String::utf8(c.code);
		String name;
		switch (c.kind) {
			case Case::LANGUAGE:
				name = server.get_language_name(code);
				break;
			case Case::SCRIPT:
				name = server.get_script_name(code);
				break;
			case Case::COUNTRY:
				name = server.get_country_name(code);
				break;
		}
		EXPECT_EQ(utf8_of(name), c.name) << c.code;
	}
}

TEST_F(Locales, EveryNameIsNonEmpty) {
	const HashMap<String, String> *maps[] = { &TranslationServer::language_map, &TranslationServer::script_map, &TranslationServer::country_name_map };
	for (const HashMap<String, String> *map : maps) {
		for (const KeyValue<String, String> &E : *map) {
			EXPECT_FALSE(E.value.is_empty()) << utf8_of(E.key);
		}
	}
}

TEST_F(Locales, ASecondServerSharesTheTablesAndLeavesThemAlone) {
	const Vector<String> languages = server.get_all_languages();
	const String swahili = server.get_language_name("sw");
	// A marker shows whether the second server rebuilds the tables the first one reads.
	TranslationServer::country_name_map["ZZ"] = "Marker";
	{
		TranslationServer second;
		EXPECT_EQ(TranslationServer::get_singleton(), &server);
		EXPECT_EQ(second.get_all_languages(), languages);
		EXPECT_EQ(second.get_language_name("sw"), swahili);
		EXPECT_EQ(second.get_country_name("ZZ"), "Marker");
	}
	EXPECT_EQ(TranslationServer::get_singleton(), &server);
	EXPECT_EQ(server.get_country_name("ZZ"), "Marker");
	TranslationServer::country_name_map.erase("ZZ");
}

TEST_F(Locales, StandardForm) {
	struct Case {
		const char *input;
		bool add_defaults;
		const char *expected;
	};
	const Case cases[] = {
		{ "en-US", false, "en_US" },
		{ "en_US.UTF-8", false, "en" },
		{ "sr_RS@latin", false, "sr_Latn_RS" },
		{ "sr_RS@cyrillic", false, "sr_Cyrl_RS" },
		{ "hi_IN@devanagari", false, "hi_Deva_IN" },
		{ "ca_ES@valencia", false, "ca_ES_valencia" },
		{ "ca_ES@VALENCIA", false, "ca_ES_valencia" },
		// A variant of another language is ignored, in either place.
		{ "es_ES@valencia", false, "es_ES" },
		{ "es_ES_valencia", false, "es_ES" },
		{ "es_ES_tradnl", false, "es_ES_tradnl" },
		{ "es_ES_TRADNL", false, "es_ES_tradnl" },
		{ "es_Latn_ES_tradnl", false, "es_Latn_ES_tradnl" },
		{ "de_DE_1996", false, "de_DE" },
		{ "iw_IL", false, "he_IL" },
		{ "no_NO", false, "nb_NO" },
		{ "in", false, "id" },
		{ "C", false, "en" },
		{ "en_UK", false, "en_GB" },
		{ "sr_KV", false, "sr_XK" },
		{ "en_Latn", false, "en_Latn" },
		{ "en_Abcd", false, "en" },
		{ "EN_us", false, "EN" },
		{ "", false, "" },
		{ "zh", false, "zh" },
		{ "zh", true, "zh_Hans_CN" },
		{ "zh_TW", true, "zh_Hant_TW" },
		{ "zh_HK", true, "zh_Hant_HK" },
		{ "zh_SG", true, "zh_Hans_SG" },
		{ "zh_Hant", true, "zh_Hant_TW" },
		{ "zh_TW", false, "zh_TW" },
		{ "sr", true, "sr_Cyrl" },
		{ "az", true, "az_Latn" },
		{ "pa", true, "pa_Arab_PK" },
		{ "uz_AF", true, "uz_Arab_AF" },
		{ "sd_IN", true, "sd_Deva_IN" },
		{ "ff_SN", true, "ff_Latn_SN" },
		{ "en", true, "en" },
		// A country that no record of the language lists leaves the script unknown.
		{ "zh_US", true, "zh_US" },
		{ "iw_IL@latin", false, "he_Latn_IL" },
		// Only the text up to a second "@" holds modifiers.
		{ "sr_RS@foo@latin", false, "sr_RS" },
		{ "sr_RS@foo;latin;cyrillic", false, "sr_Latn_RS" },
		{ "ca@x;valencia", false, "ca_valencia" },
		{ "@latin", false, "_Latn" },
		{ "__US", false, "_US" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8_of(server.standardize_locale(c.input, c.add_defaults)), c.expected) << c.input << (c.add_defaults ? " with defaults" : "");
	}
}

TEST_F(Locales, LocaleRecordTextFormAndEquality) {
	const TranslationServer::Locale parsed(server, "sr-RS@latin", false);
	EXPECT_EQ(parsed.language, "sr");
	EXPECT_EQ(parsed.script, "Latn");
	EXPECT_EQ(parsed.country, "RS");
	EXPECT_TRUE(parsed.variant.is_empty());
	EXPECT_EQ(String(parsed), "sr_Latn_RS");
	EXPECT_TRUE(parsed == TranslationServer::Locale(server, "sr_Latn_RS", false));
	EXPECT_FALSE(parsed == TranslationServer::Locale(server, "sr_RS", false));
}

TEST_F(Locales, CompareLocalesScores) {
	struct Case {
		const char *a;
		const char *b;
		int score;
	};
	const Case cases[] = {
		{ "en_US", "en_US", 10 },
		{ "en-US", "en_US", 10 },
		{ "zh", "zh_CN", 10 },
		{ "en", "en_US", 5 },
		{ "pt_BR", "pt", 5 },
		{ "en_GB", "en_US", 4 },
		{ "zh", "zh_TW", 3 },
		{ "sr_RS@latin", "sr_Latn", 6 },
		{ "fr", "de", 0 },
		{ "", "", 10 },
		{ "", "en", 0 },
		{ "es_ES_tradnl", "es_ES", 6 },
		{ "es_ES_tradnl", "es_MX", 4 },
		{ "ca_ES_valencia", "ca_ES_valencia", 10 },
		{ "iw", "he", 10 },
		{ "EN", "en", 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server.compare_locales(c.a, c.b), c.score) << c.a << " | " << c.b;
		// A second call is served by the cache and must give the same score, in either order.
		EXPECT_EQ(server.compare_locales(c.a, c.b), c.score) << c.a << " | " << c.b << " (cached)";
		EXPECT_EQ(server.compare_locales(c.b, c.a), c.score) << c.b << " | " << c.a;
	}
}

TEST_F(Locales, CompareLocalesFromManyThreadsAgrees) {
	const char *locales[] = { "en", "en_US", "en_GB", "zh", "zh_TW", "zh_Hans_CN", "sr_RS@latin", "sr", "pt_BR", "pt", "de", "es_ES_tradnl" };
	const int count = sizeof(locales) / sizeof(locales[0]);
	// Scores computed on one thread by a separate server are the reference.
	std::vector<int> expected;
	{
		TranslationServer reference;
		for (int i = 0; i < count; i++) {
			for (int j = 0; j < count; j++) {
				expected.push_back(reference.compare_locales(locales[i], locales[j]));
			}
		}
	}
	TranslationServer shared;
	std::vector<std::thread> threads;
	std::vector<int> mismatches(6, 0);
	for (int t = 0; t < 6; t++) {
		threads.emplace_back([&, t]() {
			for (int round = 0; round < 20; round++) {
				for (int k = 0; k < count * count; k++) {
					const int pair = (k * 7 + t * 13 + round) % (count * count);
					if (shared.compare_locales(locales[pair / count], locales[pair % count]) != expected[pair]) {
						mismatches[t]++;
					}
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	for (int t = 0; t < 6; t++) {
		EXPECT_EQ(mismatches[t], 0) << "thread " << t;
	}
}

TEST_F(Locales, LocaleNames) {
	struct Case {
		const char *locale;
		const char *name;
	};
	const Case cases[] = {
		{ "zh_Hant_TW", "Chinese (Traditional Han), Taiwan" },
		{ "zh_TW", "Chinese, Taiwan" },
		{ "en-US", "English, United States of America" },
		{ "sr_Latn_RS", "Serbian (Latin), Serbia" },
		{ "ca_ES@valencia", "Catalan, Spain" },
		{ "iw_IL", "Hebrew, Israel" },
		{ "en_UK", "English, United Kingdom" },
		{ "xx", "xx" },
		{ "xx_YY", "xx, YY" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8_of(server.get_locale_name(c.locale)), c.name) << c.locale;
	}
}

} // namespace test_locales
