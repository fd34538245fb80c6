#!/usr/bin/env python3
# Writes core/string/locales.h, the built-in locale tables of the translation server: language, script and
# country codes with their English names, the accepted variants, the renamed codes and the scripts that a few
# languages are written in by country. The header is committed; run this only to regenerate it:
#
#   apt-get install python3-icu iso-codes
#   /usr/bin/python3 core/string/generate_locales.py > core/string/locales.h
#
# The codes and their order below are the tables' own: they fix the order of the name lists that scripts see,
# so they are kept here rather than taken from a library. Only the English names are looked up: first in the
# NAME_OVERRIDES below, then in the English display names of ICU's locale data (CLDR), then in the ISO code
# lists of the iso-codes package. The script stops without writing anything when a name cannot be found or a
# table does not have its expected size.

import json
import sys

import icu

ISO_CODES = '/usr/share/iso-codes/json/'

# The language rows, in order. Three codes (csb, lag, nan) appear twice; the second row only overwrites the
# first one's value and keeps its place.
LANGUAGE_ROWS = """
aa ab ace ach ada ady ae aeb af afh agq ain agr ak akk akz ale aln alt am an ang anp ar arc arn aro arp arq
ars arw ary arz as asa ase ast av avk awa ayc ay az ba bal ban bar bas bax bbc bbj be bej bem ber bew bez bfd
bfq bg bhb bgn bho bi bik bin bjn bkm bla bm bn bo bpy bqi br brh brx bs bss bua bug bum byn byv ca cad car
cay cch ccp ce ceb cgg ch chb chg chk chm chn cho chp chr chy cic ckb csb cmn co cop cps cr crh crs cs csb cu
cv cy da dak dar dav de del den dgr din dje doi dsb dtp dua dum dv dyo dyu dz dzg ebu ee efi egl egy eka el
elx en enm eo es esu et eu ewo ext fa fan fat ff fi fil fit fj fo fon fr frc frm fro frp frr frs fur fy ga gaa
gag gan gay gba gbz gd gez gil gl glk gmh gn goh gom gon gor got grb grc gsw gu guc gur guz gv gwi ha hai hak
haw he hi hif hil hit hmn ho hne hr hsb hsn ht hu hup hus hy hz ia iba ibb id ie ig ii ik ilo inh io is it iu
izh ja jam jbo jgo jmc jpr jrb jut jv ka kaa kab kac kaj kam kaw kbd kbl kcg kde kea ken kfo kg kgp kha kho
khq khw ki kiu kj kk kkj kl kln km kmb kn ko koi kok kos kpe kr krc kri krj krl kru ks ksb ksf ksh ku kum kut
kv kw ky lag la lad lag lah lam lb lez lfn lg li lij liv lkt lmo ln lo lol lou loz lrc lt ltg lu lua lui lun
luo lus luy lv lzh lzz mad maf mag mai mak man mas mde mdf mdr men mer mfe mg mga mgh mgo mh mhr mi mic min
miq mjw mk ml mn mnc mni mnw mos moh mr mrj ms mt mua mus mwl mwr mwv my mye myv mzn na nah nan nap naq nan nb
nd nds ne new nhn ng nia niu njo nl nmg nn nnh nog non nov nqo nr nso nus nv nwc ny nym nyn nyo nzi oc oj om
or os osa ota pa pag pal pam pap pau pcd pcm pdc pdt peo pfl phn pi pl pms pnt pon pr prg pro prs ps pt qu quc
qug quy quz raj rap rar rgn rif rm rn ro rof rom rtm ru rue rug rup rw rwk sa sad sah sam saq sas sat saz sba
sbp sc scn sco sd sdc sdh se see seh sei sel ses sg sga sgs sh shi shn shs shu si sid sk sl sli sly sm sma smj
smn sms sn snk so sog son sq sr srn srr ss ssy st stq su suk sus sux sv sw swb swc syc syr szl ta tcy te tem
teo ter tet tg th the ti tig tiv tk tkl tkr tl tlh tli tly tmh tn to tog tpi tr tru trv ts tsd tsi tt ttt tum
tvl tw twq ty tyv tzm udm ug uga uk umb unm ur uz vai ve vec vep vi vls vmf vo vot vro vun wa wae wal war was
wbp wo wuu xal xh xmf xog yao yap yav ybb yi yo yrl yue yuw za zap zbl zea zen zgh zh zu zun zza
""".split()

SCRIPT_CODES = """
Adlm Afak Aghb Ahom Arab Armi Armn Avst Bali Bamu Bass Batk Beng Bhks Blis Bopo Brah Brai Bugi Buhd Cakm Cans
Cari Cham Cher Chrs Cirt Copt Cpmn Cprt Cyrl Deva Diak Dogr Dsrt Dupl Egyd Egyh Egyp Elba Elym Ethi Geok Geor
Glag Gong Gonm Goth Gran Grek Gujr Guru Hang Hani Hano Hans Hant Hatr Hebr Hira Hluw Hmng Hmnp Hung Inds Ital
Java Jurc Kali Kana Kawi Khar Khmr Khoj Kitl Kits Knda Kpel Kthi Lana Laoo Latn Leke Lepc Limb Lina Linb Lisu
Loma Lyci Lydi Mahj Maka Mand Mani Marc Maya Medf Mend Merc Mero Mlym Modi Mong Moon Mroo Mtei Mult Mymr Nagm
Nand Narb Nbat Newa Nkdb Nkgb Nkoo Nshu Ogam Olck Orkh Orya Osge Osma Ougr Palm Pauc Pcun Pelm Perm Phag Phli
Phlp Phlv Phnx Piqd Plrd Prti Psin Ranj Rjng Rohg Roro Runr Samr Sara Sarb Saur Sgnw Shaw Shrd Shui Sidd Sind
Sinh Sogd Sogo Sora Soyo Sund Sylo Syrc Tagb Takr Tale Talu Taml Tang Tavt Telu Teng Tfng Tglg Thaa Thai Tibt
Tirh Tnsa Toto Ugar Vaii Visp Vith Wara Wcho Wole Xpeo Xsux Yezi Yiii Zanb
""".split()

COUNTRY_CODES = """
AC AD AE AF AG AI AL AM AN AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS BT BV BW
BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CP CR CQ CU CV CW CX CY CZ DE DG DJ DK DM DO DZ EA EC EE EG EH ER ES
ET EU EZ FI FJ FK FM FO FR FX GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU IC ID
IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC
MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF
PG PH PK PL PM PN PR PS PT PW PY QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY
SZ TA TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI VN VU WF WS XK YE YT ZA
ZM ZW
""".split()

# Names that differ from the libraries' choice, or that no library has.
LANGUAGE_NAME_OVERRIDES = {
	'cmn': 'Mandarin Chinese',
	'ff': 'Fulah',
	'pa': 'Panjabi',
	# Not an ISO code: the tables keep it for the pirate-speak joke locale that some catalogues ship.
	'pr': 'Pirate',
	'yue': 'Yue Chinese',
}
SCRIPT_NAME_OVERRIDES = {
	'Hans': 'Simplified Han',
	'Hant': 'Traditional Han',
	# Codes registered after the library versions that the script was written against.
	'Nkdb': 'Naxi Dongba',
	'Pcun': 'Proto-Cuneiform',
	'Pelm': 'Proto-Elamite',
	'Psin': 'Proto-Sinaitic',
	'Ranj': 'Ranjana',
	'Shui': 'Shuishu',
}
COUNTRY_NAME_OVERRIDES = {
	'AN': 'Netherlands Antilles',
	'CQ': 'Island of Sark',
	'FX': 'France, Metropolitan',
	'US': 'United States of America',
}

# Variant, language it belongs to.
VARIANTS = [('valencia', 'ca'), ('iqtelif', 'tt'), ('saaho', 'aa'), ('tradnl', 'es')]

# Outdated code, current code.
LANGUAGE_RENAMES = [('in', 'id'), ('iw', 'he'), ('no', 'nb'), ('C', 'en')]
COUNTRY_RENAMES = [('BU', 'MM'), ('KV', 'XK'), ('TP', 'TL'), ('UK', 'GB')]

# Language, script, default country (may be empty), countries where the language is written in that script.
LOCALE_SCRIPTS = [
	('az', 'Latn', '', 'AZ'),
	('az', 'Arab', '', 'IR'),
	('bs', 'Latn', '', 'BA'),
	('ff', 'Latn', '', 'BF,CM,GH,GM,GN,GW,LR,MR,NE,NG,SL,SN'),
	('pa', 'Arab', 'PK', 'PK'),
	('pa', 'Guru', 'IN', 'IN'),
	('sd', 'Arab', 'PK', 'PK'),
	('sd', 'Deva', 'IN', 'IN'),
	('shi', 'Tfng', '', 'MA'),
	('sr', 'Cyrl', '', 'BA,RS,XK'),
	('sr', 'Latn', '', 'ME'),
	('uz', 'Latn', '', 'UZ'),
	('uz', 'Arab', 'AF', 'AF'),
	('vai', 'Vaii', '', 'LR'),
	('yue', 'Hans', 'CN', 'CN'),
	('yue', 'Hant', 'HK', 'HK'),
	('zh', 'Hans', 'CN', 'CN,SG'),
	('zh', 'Hant', 'TW', 'HK,MO,TW'),
]


def fail(message):
	sys.stderr.write('generate_locales: ' + message + '\n')
	sys.exit(1)


def load_iso(file_name, key, code_fields):
	names = {}
	for entry in json.load(open(ISO_CODES + file_name, encoding='utf-8'))[key]:
		for field in code_fields:
			if field in entry and entry[field] not in names:
				names[entry[field]] = entry['name']
	return names


def icu_table(bundle, table):
	try:
		return icu.ResourceBundle(bundle, icu.Locale('en')).get(table)
	except icu.ICUError:
		return None


def icu_name(table, code):
	if table is None:
		return None
	try:
		return table.getStringEx(code)
	except icu.ICUError:
		return None


def language_name(code, cldr, iso_tables):
	if code in LANGUAGE_NAME_OVERRIDES:
		return LANGUAGE_NAME_OVERRIDES[code]
	name = icu_name(cldr, code)
	if name:
		return name
	for table in iso_tables:
		if code in table:
			# ISO marks macrolanguages and language groups in the name itself; the usual English name leaves that
			# out.
			name = table[code].replace(' (macrolanguage)', '')
			return name[: -len(' languages')] if name.endswith(' languages') else name
	fail('no English name for the language code ' + code)


def script_name(code, cldr_stand_alone, cldr, iso):
	if code in SCRIPT_NAME_OVERRIDES:
		return SCRIPT_NAME_OVERRIDES[code]
	name = icu_name(cldr_stand_alone, code) or icu_name(cldr, code)
	if name:
		return name
	if code in iso:
		return iso[code]
	fail('no English name for the script code ' + code)


def country_name(code, cldr, iso_tables):
	if code in COUNTRY_NAME_OVERRIDES:
		return COUNTRY_NAME_OVERRIDES[code]
	name = icu_name(cldr, code)
	if name:
		# CLDR abbreviates "and" in its English region names; the tables spell it out and keep to the ASCII
		# apostrophe.
		return name.replace(' & ', ' and ').replace('\u2019', "'")
	for table in iso_tables:
		if code in table:
			return table[code]
	fail('no English name for the country code ' + code)


def c_string(text):
	return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def main():
	if len(LANGUAGE_ROWS) != 618 or len(set(LANGUAGE_ROWS)) != 615:
		fail('expected 618 language rows with 615 codes')
	if len(SCRIPT_CODES) != 191 or len(set(SCRIPT_CODES)) != 191:
		fail('expected 191 script codes')
	if len(COUNTRY_CODES) != 261 or len(set(COUNTRY_CODES)) != 261:
		fail('expected 261 country codes')

	languages = icu_table('ICUDATA-lang', 'Languages')
	scripts_stand_alone = icu_table('ICUDATA-lang', 'Scripts%stand-alone')
	scripts = icu_table('ICUDATA-lang', 'Scripts')
	countries = icu_table('ICUDATA-region', 'Countries')
	iso_languages = [
		load_iso('iso_639-3.json', '639-3', ['alpha_2', 'alpha_3']),
		load_iso('iso_639-2.json', '639-2', ['alpha_2', 'alpha_3']),
		load_iso('iso_639-5.json', '639-5', ['alpha_3']),
	]
	iso_scripts = load_iso('iso_15924.json', '15924', ['alpha_4'])
	iso_countries = [
		load_iso('iso_3166-1.json', '3166-1', ['alpha_2']),
		load_iso('iso_3166-3.json', '3166-3', ['alpha_2']),
	]

	out = []
	out.append('// Generated by core/string/generate_locales.py from ICU ' + icu.ICU_VERSION + ' locale data and the iso-codes lists. Do not edit.')
	out.append('// The built-in rows of the translation server\'s locale tables, in table order. Names are UTF-8.')
	out.append('')
	out.append('#pragma once')
	out.append('')
	out.append('namespace LocaleTables {')
	out.append('')
	out.append('struct CodeName {')
	out.append('\tconst char *code;')
	out.append('\tconst char *name;')
	out.append('};')
	out.append('')
	out.append('struct CodePair {')
	out.append('\tconst char *from;')
	out.append('\tconst char *to;')
	out.append('};')
	out.append('')
	out.append('struct ScriptRow {')
	out.append('\tconst char *language;')
	out.append('\tconst char *script;')
	out.append('\tconst char *default_country;')
	out.append('\tconst char *supported_countries; // Comma-separated.')
	out.append('};')
	out.append('')

	def table(comment, declaration, rows):
		out.append('// ' + comment)
		out.append('inline constexpr ' + declaration + '[] = {')
		for row in rows:
			out.append('\t{ ' + ', '.join(c_string(x) for x in row) + ' },')
		out.append('};')
		out.append('')

	table('Language code, English name (' + str(len(LANGUAGE_ROWS)) + ' rows).', 'CodeName languages',
			[(code, language_name(code, languages, iso_languages)) for code in LANGUAGE_ROWS])
	table('Script code, English name (' + str(len(SCRIPT_CODES)) + ' rows).', 'CodeName scripts',
			[(code, script_name(code, scripts_stand_alone, scripts, iso_scripts)) for code in SCRIPT_CODES])
	table('Country or region code, English name (' + str(len(COUNTRY_CODES)) + ' rows).', 'CodeName countries',
			[(code, country_name(code, countries, iso_countries)) for code in COUNTRY_CODES])
	table('Variant, the language it belongs to.', 'CodePair variants', VARIANTS)
	table('Outdated language code, current code.', 'CodePair language_renames', LANGUAGE_RENAMES)
	table('Outdated country code, current code.', 'CodePair country_renames', COUNTRY_RENAMES)
	table('Language, script, default country, countries where the language is written in that script.',
			'ScriptRow locale_scripts', LOCALE_SCRIPTS)
	out.append('} // namespace LocaleTables')
	sys.stdout.write('\n'.join(out) + '\n')


main()
