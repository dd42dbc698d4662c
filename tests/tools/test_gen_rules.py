"""The rule generator refuses malformed inputs and never leaves partial output."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

GENERATOR = pathlib.Path(__file__).resolve().parents[2] / "tools" / "gen_rules.py"

PSL = """// ===BEGIN ICANN DOMAINS===
com
co.uk
*.ck
!www.ck
рф
// ===END ICANN DOMAINS===
// ===BEGIN PRIVATE DOMAINS===
github.io
// ===END PRIVATE DOMAINS===
"""
BRANDS = "# brands\naaa\nxn--fiq64b\n"
POLICIES = ("@default\tregisterable\tyes\thttps://www.iana.org/domains/root/db/{tld}.html\n"
            "co.uk\tmin_length\t3\thttps://www.nominet.uk/\n")


def invoke(work):
    """Runs the generator over the inputs in `work`, writing to work/out."""
    return subprocess.run(
        [sys.executable, str(GENERATOR), "--psl", str(work / "psl.dat"),
         "--brands", str(work / "brands.txt"), "--policies", str(work / "policies.tsv"),
         "--out-dir", str(work / "out")],
        capture_output=True, text=True)


class GeneratorTest(unittest.TestCase):
    def run_generator(self, psl=PSL, brands=BRANDS, policies=POLICIES):
        work = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        for name, text in (("psl.dat", psl), ("brands.txt", brands), ("policies.tsv", policies)):
            (work / name).write_text(text, encoding="utf-8")
        return invoke(work), work / "out"

    def expect_failure(self, message, **inputs):
        result, out = self.run_generator(**inputs)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(message, result.stderr)
        self.assertFalse(out.exists() and any(out.iterdir()), "partial output left behind")

    def test_well_formed_inputs_generate_every_file(self):
        result, out = self.run_generator()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(out)), ["rule_table_data.cpp", "rule_table_data.h",
                                                   "suffix_matcher_data.cpp", "suffix_matcher_data.h"])
        # com, co.uk, *.ck, www.ck, рф, then the brands aaa and xn--fiq64b, then test.
        self.assertIn("kTldRuleCount = 8;", (out / "rule_table_data.h").read_text())

    def test_longest_key_is_counted_in_bytes(self):
        # "пример.рф": 9 characters, 17 bytes of UTF-8.
        result, out = self.run_generator(psl=PSL.replace("рф\n", "рф\nпример.рф\n"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("kLongestRuleKey = 17;", (out / "rule_table_data.h").read_text())

    def test_rules_share_one_success_block_per_charset_and_lengths(self):
        policies = POLICIES + "com\tcharset\tidn\thttps://example.org/\n"
        result, out = self.run_generator(policies=policies)
        self.assertEqual(result.returncode, 0, result.stderr)
        blocks = [line for line in (out / "rule_table_data.cpp").read_text().splitlines()
                  if line.startswith("success_reasons(")]
        self.assertCountEqual(blocks, ["success_reasons(Charset::ascii,1,63),",
                                       "success_reasons(Charset::idn,1,63),",
                                       "success_reasons(Charset::ascii,3,63),"])

    def test_unparseable_rules(self):
        for rule in ("a.*.b", "!*.ck", "foo..bar", ".com", "Com", "!com", "a_b.com",
                     "x" * 64 + ".com"):
            with self.subTest(rule=rule):
                self.expect_failure("label" if rule != "!com" else "single label",
                                    psl=PSL.replace("co.uk\n", rule + "\n"))

    def test_rule_outside_a_section(self):
        self.expect_failure("outside", psl="com\n" + PSL)

    def test_duplicate_keys(self):
        for extra in ("com", "www.ck"):
            with self.subTest(extra=extra):
                self.expect_failure("duplicate key", psl=PSL.replace("co.uk\n", "co.uk\n" + extra + "\n"))
        self.expect_failure("duplicate key", brands="test\n")

    def test_invalid_brands(self):
        for brand in ("-aaa", "aaa-", "a_b", "AAA", "a.b", "xn--a-ecp", "xn--abc", "aaa\naaa"):
            with self.subTest(brand=brand):
                self.expect_failure("brand", brands=brand + "\n")

    def test_invalid_policy_rows(self):
        cases = {
            "co.uk\tcolour\tred\thttps://example.org/\n": "unknown field",
            "co.uk\ttld\tx\thttps://example.org/\n": "unknown field",
            "nosuch.uk\tnote\tx\thttps://example.org/\n": "unknown key",
            "@nobody\tnote\tx\thttps://example.org/\n": "unknown selector",
            "co.uk\tregisterable\tmaybe\thttps://example.org/\n": "not a value",
            "co.uk\tmax_length\t256\thttps://example.org/\n": "0 to 255",
            "co.uk\tmin_length\t3\thttps://www.nominet.uk/\n": "set twice",
            "co.uk\tnote\t\thttps://example.org/\n": "empty note",
            "co.uk\tnote\tx\n": "4 tab-separated cells",
            "co.uk\tmax_length\t2\thttps://example.org/\n": "min_length above max_length",
        }
        for row, message in cases.items():
            with self.subTest(row=row):
                self.expect_failure(message, policies=POLICIES + row)

    def test_failure_keeps_earlier_output(self):
        _, out = self.run_generator()
        before = {name: (out / name).read_bytes() for name in os.listdir(out)}
        work = out.parent
        (work / "policies.tsv").write_text(POLICIES + "nosuch\tnote\tx\thttps://e.org/\n")
        self.assertEqual(invoke(work).returncode, 1)
        self.assertEqual({name: (out / name).read_bytes() for name in os.listdir(out)}, before)


if __name__ == "__main__":
    unittest.main()
