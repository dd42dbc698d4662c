#!/usr/bin/env python3
"""Generate the rule table and the suffix-matcher tables as constant C++ data.

Inputs: the Public Suffix List, the brand TLD list and the policy rows.
Outputs (in --out-dir): rule_table_data.h/.cpp (the records of TLD_RULES, the
texts and lists they index, the parameters of their perfect hash) and
suffix_matcher_data.h/.cpp (the matcher's nodes and their perfect hash). The
data holds offsets, never pointers, so the loader has nothing to write into
it. Every output is written to a temporary file first and renamed into place
only when all of them are complete, so a failed run leaves nothing
half-written.
"""

import argparse
import hashlib
import os
import re
import sys
import tempfile
import unicodedata

# Keys that are neither PSL rules nor brands: the TLD reserved for testing.
EXTRA_KEYS = ("test",)

# Field values of an entry before any policy row applies.
FIELD_DEFAULTS = {
    "registerable": "yes",
    "reason": None,
    "note": None,
    "restrictions": (),
    "min_length": 1,
    "max_length": 63,
    "length_basis": "ascii",
    "banned": (),
    "charset": "ascii",
    "idn_chars": "",
}
ENUM_VALUES = {
    "registerable": ("yes", "no", "restricted"),
    "reason": ("brand_tld", "infrastructure", "government", "retired"),
    "length_basis": ("ascii", "unicode"),
    "charset": ("ascii", "idn"),
}
LIST_FIELDS = ("restrictions", "banned")
LENGTH_FIELDS = ("min_length", "max_length")

# The hashes of suffix_hash.h. The rule table's: a multiply-rotate round per
# 8-byte chunk (the multiplier is 2^64 over the golden ratio), the bytes left
# over with their count in the top byte, then MurmurHash3's 64-bit finaliser;
# a slot is picked by multiplying with 2^32 over the golden ratio. The
# matcher's: one multiplication per chunk of each label, a bucket and a base
# slot from the top bits of two products, the bucket's displacement added.
MIX_MULTIPLIER = 0x9E3779B97F4A7C15
MIX_ROTATION = 29
FINISH_FOLD_SHIFT = 32
FINISH_MULTIPLIER = 0xFF51AFD7ED558CCD
FINISH_FINAL_SHIFT = 29
SLOT_MULTIPLIER = 0x9E3779B1
CHUNK_BYTES = 8
TAIL_COUNT_SHIFT = 56
# The same constants by their names in suffix_hash.h; the emitted tables
# assert at build time that the two agree.
HASH_CONSTANTS = {
    "kMixMultiplier": MIX_MULTIPLIER,
    "kMixRotation": MIX_ROTATION,
    "kFinishFoldShift": FINISH_FOLD_SHIFT,
    "kFinishMultiplier": FINISH_MULTIPLIER,
    "kFinishFinalShift": FINISH_FINAL_SHIFT,
    "kSlotMultiplier": SLOT_MULTIPLIER,
    "kChunkBytes": CHUNK_BYTES,
    "kTailCountShift": TAIL_COUNT_SHIFT,
}
MASK16 = 0xFFFF
MASK32 = 0xFFFFFFFF
MASK64 = 0xFFFFFFFFFFFFFFFF

# The search for a perfect hash: buckets of about this many keys, each tries
# displacements up to the limit; the seeds tried start from FNV-1a's offset
# basis (any constant would do).
KEYS_PER_BUCKET = 4
MAX_DISPLACEMENT = 1 << 20
SEED_ATTEMPTS = 64
SEED_START = 0xCBF29CE484222325

# Matcher node flags and the "no node"/"no rule" slots, checked against
# suffix_node.h at build time like the hash constants.
FLAG_RULE = 1
FLAG_WILDCARD = 2
FLAG_EXCEPTION = 4
NO_PARENT = 0xFFFF
NO_RULE = 0xFFFF
NODE_CONSTANTS = {
    "kRule": FLAG_RULE,
    "kWildcard": FLAG_WILDCARD,
    "kException": FLAG_EXCEPTION,
    "kNoParent": NO_PARENT,
    "kNoRule": NO_RULE,
}

ASCII_LABEL = re.compile(r"[a-z0-9-]{1,63}")


class InputError(Exception):
    pass


# ---------------------------------------------------------------- hashing


def hash_mix(state, chunk):
    state = ((state ^ chunk) * MIX_MULTIPLIER) & MASK64
    return ((state << MIX_ROTATION) | (state >> (64 - MIX_ROTATION))) & MASK64


def hash_extend(state, segment):
    """Feeds one segment in 8-byte chunks from its end, then the bytes left
    at its start with their count."""
    left = len(segment)
    while left >= CHUNK_BYTES:
        left -= CHUNK_BYTES
        state = hash_mix(state, int.from_bytes(segment[left:left + CHUNK_BYTES], "little"))
    return hash_mix(state, int.from_bytes(segment[:left], "little") | (left << TAIL_COUNT_SHIFT))


def hash_finish(state):
    state ^= state >> FINISH_FOLD_SHIFT
    state = (state * FINISH_MULTIPLIER) & MASK64
    return state ^ (state >> FINISH_FINAL_SHIFT)


def reduce(value, bound):
    return (value * bound) >> 32


def bucket_bits_for(count):
    """Bits of a hash that pick its bucket: a power of two of buckets, about
    KEYS_PER_BUCKET keys each, at least two."""
    bits = 1
    while (1 << bits) * KEYS_PER_BUCKET < count:
        bits += 1
    return bits


def displacement_mask(index):
    """The index-th candidate displacement, spread over all 32 bits."""
    return ((index * MIX_MULTIPLIER) & MASK64) >> 32


def slot_of(hashed, displacement, count):
    return reduce((((hashed & MASK32) ^ displacement) * SLOT_MULTIPLIER) & MASK32, count)


def place_buckets(bucket_of_key, bucket_count, candidates, slot_of_key):
    """(displacements, slot of each key) that give every key a slot of its
    own, or None: buckets largest first, each taking the first of
    candidates(its keys) under which slot_of_key(key, displacement) lands all
    its keys on distinct free slots."""
    count = len(bucket_of_key)
    buckets = [[] for _ in range(bucket_count)]
    for key, bucket in enumerate(bucket_of_key):
        buckets[bucket].append(key)
    taken = [False] * count
    displacements = [0] * bucket_count
    slots = [0] * count
    for bucket in sorted(range(bucket_count), key=lambda b: -len(buckets[b])):
        members = buckets[bucket]
        if not members:
            break
        for displacement in candidates(members):
            chosen = [slot_of_key(m, displacement) for m in members]
            if len(set(chosen)) == len(chosen) and not any(taken[s] for s in chosen):
                break
        else:
            return None
        displacements[bucket] = displacement
        for member, slot in zip(members, chosen):
            taken[slot] = True
            slots[member] = slot
    return displacements, slots


def search_seeds(count, hashes_for_seed, place):
    """(seed, displacements, slot of each key) of the first seed under which
    place(hashes) finds a perfect hash."""
    for seed_index in range(SEED_ATTEMPTS):
        seed = hash_finish(SEED_START + seed_index)
        placed = place(hashes_for_seed(seed))
        if placed:
            return (seed,) + placed
    raise InputError("no perfect hash found for %d keys" % count)


def build_perfect_hash(keys):
    """The rule table's minimal perfect hash over keys given as byte strings:
    (seed, displacements, slot of each key)."""
    count = len(keys)
    bucket_bits = bucket_bits_for(count)

    def hashes_for_seed(seed):
        return [hash_finish(hash_extend(seed, key)) for key in keys]

    def place(hashes):
        return place_buckets([hashed >> (64 - bucket_bits) for hashed in hashes], 1 << bucket_bits,
                             lambda members: map(displacement_mask, range(MAX_DISPLACEMENT)),
                             lambda key, displacement: slot_of(hashes[key], displacement, count))

    return search_seeds(count, hashes_for_seed, place)


def label_head(label):
    """A label's first eight bytes as the matcher reads them: a little-endian
    number, zero-padded."""
    return int.from_bytes(label[:CHUNK_BYTES], "little")


def mix_label(state, label):
    """suffix_hash::mix_label: the state of the suffix with `label` added on
    its left."""
    def step(state, chunk):
        return ((state * MIX_MULTIPLIER) & MASK64) ^ chunk

    state = step(state, label_head(label) ^ len(label))
    if len(label) > CHUNK_BYTES:
        start = CHUNK_BYTES
        while len(label) - start > CHUNK_BYTES:
            state = step(state, int.from_bytes(label[start:start + CHUNK_BYTES], "little"))
            start += CHUNK_BYTES
        state = step(state, int.from_bytes(label[-CHUNK_BYTES:], "little"))
    return state


def build_node_hash(names):
    """The matcher's minimal perfect hash over suffixes (ASCII, every shorter
    suffix among them): (seed, displacements, slot of each suffix)."""
    count = len(names)
    if count >= NO_PARENT:
        raise InputError("%d matcher nodes do not fit a 16-bit parent slot" % count)
    bucket_bits = bucket_bits_for(count)

    def hashes_for_seed(seed):
        states = {}
        for name in sorted(names, key=lambda n: n.count(".")):
            label, _, parent = name.partition(".")
            states[name] = mix_label(states[parent] if parent else seed, label.encode("ascii"))
        return [states[name] for name in names]

    def place(states):
        buckets = [((state * MIX_MULTIPLIER) & MASK64) >> (64 - bucket_bits) for state in states]
        bases = [reduce(((state * FINISH_MULTIPLIER) & MASK64) >> 32, count) for state in states]
        return place_buckets(buckets, 1 << bucket_bits, lambda members: range(count),
                             lambda key, displacement: (bases[key] + displacement) % count)

    return search_seeds(count, hashes_for_seed, place)


# ---------------------------------------------------------------- inputs


def ascii_label(label):
    """The label's ASCII form: itself when ASCII, else "xn--" + Punycode."""
    if label.isascii():
        return label
    return "xn--" + label.encode("punycode").decode("ascii")


def check_label(label, where):
    if not label:
        raise InputError("%s: empty label" % where)
    if label.isascii():
        if not ASCII_LABEL.fullmatch(label):
            raise InputError("%s: label %r holds a character other than a-z, 0-9 and -"
                             % (where, label))
    elif any(ch.isspace() or ch in "*!" or ord(ch) < 0x20 or "A" <= ch <= "Z" for ch in label):
        raise InputError("%s: label %r holds a character that a rule cannot hold" % (where, label))
    if len(ascii_label(label)) > 63:
        raise InputError("%s: label %r is longer than 63 bytes in ASCII form" % (where, label))


def parse_rule(text, where):
    """(kind, name) of one PSL rule: kind is "normal", "wildcard" (name is the
    part after "*.") or "exception" (name without "!")."""
    kind = "normal"
    if text.startswith("!"):
        kind, text = "exception", text[1:]
    elif text.startswith("*."):
        kind, text = "wildcard", text[2:]
    labels = text.split(".")
    for label in labels:
        check_label(label, where)
    if kind == "exception" and len(labels) < 2:
        raise InputError("%s: exception rule %r has a single label" % (where, text))
    return kind, text


def read_psl(path):
    """Rules as (section, kind, name, as_written), in file order."""
    rules = []
    section = None
    with open(path, encoding="utf-8-sig") as handle:
        for number, line in enumerate(handle, 1):
            where = "%s:%d" % (path, number)
            text = line.strip()
            marker = re.fullmatch(r"// ===(BEGIN|END) (ICANN|PRIVATE) DOMAINS===", text)
            if marker:
                if marker.group(1) == "BEGIN":
                    if section is not None:
                        raise InputError("%s: section begins inside another" % where)
                    section = marker.group(2)
                elif section != marker.group(2):
                    raise InputError("%s: section end without its begin" % where)
                else:
                    section = None
                continue
            if not text or text.startswith("//"):
                continue
            if section is None:
                raise InputError("%s: rule outside the ICANN and PRIVATE sections" % where)
            written = text.split()[0]
            kind, name = parse_rule(written, where)
            rules.append((section, kind, name, written))
    if section is not None:
        raise InputError("%s: section %s is not closed" % (path, section))
    if not any(rule[0] == "ICANN" for rule in rules):
        raise InputError("%s: no ICANN rules found" % path)
    return rules


def read_brands(path):
    brands = []
    with open(path, encoding="utf-8-sig") as handle:
        for number, line in enumerate(handle, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            where = "%s:%d" % (path, number)
            if not ASCII_LABEL.fullmatch(text) or text.startswith("-") or text.endswith("-"):
                raise InputError("%s: brand %r is not a valid ASCII label" % (where, text))
            if text.startswith("xn--"):
                try:
                    decoded = text[4:].encode("ascii").decode("punycode")
                except UnicodeError:
                    raise InputError("%s: brand %r is not valid Punycode" % (where, text))
                if (decoded.isascii() or ascii_label(decoded) != text
                        or unicodedata.normalize("NFC", decoded) != decoded
                        or any(unicodedata.category(ch)[0] not in "LM"
                               and unicodedata.category(ch) != "Nd" for ch in decoded)):
                    raise InputError("%s: brand %r is not a valid A-label" % (where, text))
            if text in brands:
                raise InputError("%s: brand %r listed twice" % (where, text))
            brands.append(text)
    return brands


def parse_value(field, value, where):
    if field in ENUM_VALUES:
        if value not in ENUM_VALUES[field]:
            raise InputError("%s: %r is not a value of %s" % (where, value, field))
        return value
    if field in LENGTH_FIELDS:
        if not value.isdigit() or int(value) > 255:
            raise InputError("%s: %s must be a number from 0 to 255" % (where, field))
        return int(value)
    if field in LIST_FIELDS:
        items = tuple(value.split("|"))
        if any(not item for item in items):
            raise InputError("%s: empty item in %s" % (where, field))
        return items
    if field == "note" and not value:
        raise InputError("%s: empty note" % where)
    return value


def read_policies(path):
    """Rows as (key, field, value, source), in file order."""
    rows = []
    seen = set()
    with open(path, encoding="utf-8-sig") as handle:
        for number, line in enumerate(handle, 1):
            text = line.rstrip("\r\n")
            if not text.strip() or text.startswith("#"):
                continue
            where = "%s:%d" % (path, number)
            cells = text.split("\t")
            if len(cells) != 4:
                raise InputError("%s: expected 4 tab-separated cells, got %d" % (where, len(cells)))
            key, field, value, source = cells
            if field not in FIELD_DEFAULTS:
                raise InputError("%s: unknown field %r" % (where, field))
            if (key, field) in seen:
                raise InputError("%s: %s of %r set twice" % (where, field, key))
            if not source.startswith("https://"):
                raise InputError("%s: source %r is not an https address" % (where, source))
            seen.add((key, field))
            rows.append((key, field, parse_value(field, value, where), source))
    return rows


# ---------------------------------------------------------------- model


def build_entries(rules, brands, policy_rows):
    """{key: {"fields": {...}, "sources": {field: reference}}} in key order of
    first appearance."""
    entries = {}

    def add(key, where):
        if key in entries:
            raise InputError("%s: duplicate key %r" % (where, key))
        entries[key] = {"fields": dict(FIELD_DEFAULTS), "sources": {}}

    for section, kind, name, written in rules:
        if section == "ICANN":
            add("*." + name if kind == "wildcard" else name, "ICANN rule %r" % written)
    for brand in brands:
        if brand not in entries:
            add(brand, "brand %r" % brand)
    for key in EXTRA_KEYS:
        add(key, "reserved key")

    def apply(key, field, value, source):
        entry = entries[key]
        entry["fields"][field] = value
        entry["sources"][field] = source.replace("{tld}", ascii_label(key.split(".")[-1]))

    selectors = {"@default": list(entries), "@brand": brands}
    for selector in ("@default", "@brand"):
        for key, field, value, source in policy_rows:
            if key == selector:
                for target in selectors[selector]:
                    apply(target, field, value, source)
    for key, field, value, source in policy_rows:
        if key.startswith("@"):
            if key not in selectors:
                raise InputError("policy row for unknown selector %r" % key)
            continue
        if key not in entries:
            raise InputError("policy row for unknown key %r" % key)
        apply(key, field, value, source)

    for key, entry in entries.items():
        fields = entry["fields"]
        if "registerable" not in entry["sources"]:
            raise InputError("key %r has no source for registerable" % key)
        if fields["min_length"] > fields["max_length"]:
            raise InputError("key %r: min_length above max_length" % key)
    return entries


def build_suffix_nodes(rules, keys):
    """Matcher nodes keyed by suffix in ASCII form, each with the flags of
    the rules at that name: every rule's name and every shorter suffix of it,
    and every key of the rule table that a check can ask for (ASCII, no
    wildcard), so that the node of a suffix leads to its rule. A node without
    flags only continues the walk, so the extra keys change no match."""
    flag_of = {"normal": FLAG_RULE, "wildcard": FLAG_WILDCARD, "exception": FLAG_EXCEPTION}
    nodes = {}

    def add_path(labels):
        for start in range(len(labels) - 1, -1, -1):
            nodes.setdefault(".".join(labels[start:]), 0)

    for _, kind, name, _ in rules:
        labels = [ascii_label(label) for label in name.split(".")]
        add_path(labels)
        nodes[".".join(labels)] |= flag_of[kind]
    for key in keys:
        if key.isascii() and not key.startswith("*."):
            add_path(key.split("."))
    return nodes


# ---------------------------------------------------------------- output


class TextPool:
    """One char array holding every distinct text once."""

    def __init__(self):
        self.data = bytearray()
        self.offsets = {}

    def add(self, text):
        raw = text.encode("utf-8")
        if raw not in self.offsets:
            self.offsets[raw] = len(self.data)
            self.data += raw
        return self.offsets[raw], len(raw)

    def literal(self, width=100):
        out = []
        line = ""
        for byte in self.data:
            # Three-digit octal escapes, so no following digit can extend one.
            if byte in (0x22, 0x5C):
                line += "\\" + chr(byte)
            elif 0x20 <= byte < 0x7F:
                line += chr(byte)
            else:
                line += "\\%03o" % byte
            if len(line) >= width:
                out.append('"%s"' % line)
                line = ""
        out.append('"%s"' % line)
        return "\n".join(out)


def numbers(values, per_line=12):
    return "\n".join(",".join("%du" % v for v in values[i:i + per_line]) + ","
                     for i in range(0, len(values), per_line))


def agreement_checks(scope, constants):
    """Build-time checks that the C++ side has the constants this generator
    wrote the tables for."""
    def literal(value):
        return "%du" % value if value < 256 else "0x%Xu" % value

    return ["static_assert(%s%s == %s, \"tools/gen_rules.py used another %s\");"
            % (scope, name, literal(value), name) for name, value in constants.items()]


GENERATED_NOTICE = "// Generated by tools/gen_rules.py; do not edit."


def emit_rule_table(entries, rule_hash, psl_digest):
    """(header, source) of the rule table: records in perfect-hash slot order,
    each text an (offset, size) in one blob, each list a run of one array,
    each record's success reasons an index of the blocks they share."""
    seed, displacements, slots = rule_hash
    keys = list(entries)
    by_slot = [None] * len(keys)
    for key, slot in zip(keys, slots):
        by_slot[slot] = key

    pool = TextPool()
    list_items = []
    list_index = {}
    source_pairs = []
    source_index = {}

    def text(value):
        return "{%d,%d}" % pool.add(value)

    def text_list(items):
        if not items:
            return "{0,0}"
        if items not in list_index:
            list_index[items] = len(list_items)
            list_items.extend(items)
        return "{%d,%d}" % (list_index[items], len(items))

    def sources(pairs):
        pairs = tuple(sorted(pairs.items()))
        if pairs not in source_index:
            source_index[pairs] = len(source_pairs)
            source_pairs.extend(pairs)
        return "{%d,%d}" % (source_index[pairs], len(pairs))

    # The reasons of a passed check depend on these three fields only: one
    # block per distinct combination, made by the compiler.
    success_index = {}

    def success_reasons(fields):
        combination = (fields["charset"], fields["min_length"], fields["max_length"])
        return success_index.setdefault(combination, len(success_index))

    rule_lines = []
    for key in by_slot:
        fields = entries[key]["fields"]
        reason = "ClosedReason::" + fields["reason"] if fields["reason"] else "{}"
        note = "TableText" + text(fields["note"]) if fields["note"] is not None else "{}"
        rule_lines.append("{%s,Registrability::%s,%s,%s,%s,%d,%d,LengthBasis::%s,%s,Charset::%s,%s,%s,%d},"
                          % (text(key), fields["registerable"], reason, note,
                             text_list(fields["restrictions"]), fields["min_length"],
                             fields["max_length"], fields["length_basis"],
                             text_list(fields["banned"]), fields["charset"],
                             text(fields["idn_chars"]), sources(entries[key]["sources"]),
                             success_reasons(fields)))
    item_lines = ["%s," % text(item) for item in list_items]
    pair_lines = ["{%s,%s}," % (text(field), text(reference)) for field, reference in source_pairs]
    success_lines = ["success_reasons(Charset::%s,%d,%d)," % combination for combination in success_index]

    header = "\n".join([
        GENERATED_NOTICE,
        "// The records of TLD_RULES and the parameters of their perfect hash.",
        "#pragma once",
        "",
        "#include <cstddef>",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        '#include "types.h"',
        "",
        "namespace native::generated {",
        "",
        "inline constexpr std::size_t kTldRuleCount = %d;" % len(keys),
        "// Bytes of the longest key.",
        "inline constexpr std::size_t kLongestRuleKey = %d;" % max(len(key.encode("utf-8")) for key in keys),
        "inline constexpr std::uint64_t kRuleSeed = 0x%016Xu;" % seed,
        "inline constexpr int kRuleBucketBits = %d;" % (len(displacements).bit_length() - 1),
        "inline constexpr std::uint32_t kRuleBucketCount = %d;" % len(displacements),
        "// SHA-256 of the Public Suffix List the tables were generated from.",
        'inline constexpr std::string_view kPslSha256 = "%s";' % psl_digest,
        "",
        "// In perfect-hash slot order.",
        "extern const TldRule kRules[kTldRuleCount];",
        "extern const std::uint32_t kRuleDisplacements[kRuleBucketCount];",
        "",
        "}  // namespace native::generated",
        "",
    ])
    source = "\n".join([
        GENERATED_NOTICE,
        '#include "rule_table_data.h"',
        "",
        '#include "suffix_hash.h"',
        "",
        "namespace native::generated {",
        "",
        *agreement_checks("suffix_hash::", HASH_CONSTANTS),
        "",
        "constinit const char kRuleText[] =",
        pool.literal() + ";",
        "",
        # An array may not be empty; a table without lists still gets one item.
        "constinit const TableText kRuleListItems[] = {",
        "\n".join(item_lines) if item_lines else "{0,0},",
        "};",
        "",
        "constinit const TableSourcePair kRuleSourcePairs[] = {",
        "\n".join(pair_lines),
        "};",
        "",
        "constinit const PreparedReasons kSuccessReasons[] = {",
        "\n".join(success_lines),
        "};",
        "",
        "constinit const TldRule kRules[kTldRuleCount] = {",
        "\n".join(rule_lines),
        "};",
        "",
        "constinit const std::uint32_t kRuleDisplacements[kRuleBucketCount] = {",
        numbers(displacements),
        "};",
        "",
        "}  // namespace native::generated",
        "",
    ])
    return header, source


def emit_suffix_matcher(nodes, node_hash, rule_slot):
    """(header, source) of the matcher's nodes in perfect-hash slot order,
    each label's bytes after its first eight in one blob."""
    seed, displacements, slots = node_hash
    node_slot = dict(zip(nodes, slots))
    node_lines = [None] * len(nodes)
    tails = TextPool()
    for name, slot in node_slot.items():
        label, _, parent = name.partition(".")
        tail_offset = tails.add(label[CHUNK_BYTES:])[0] if len(label) > CHUNK_BYTES else 0
        node_lines[slot] = "{0x%Xu,%du,%du,%du,%d,%d}," % (
            label_head(label.encode("ascii")), node_slot[parent] if parent else NO_PARENT,
            rule_slot.get(name, NO_RULE), tail_offset, len(label), nodes[name])
    if len(tails.data) > MASK16:
        raise InputError("the matcher's label tails take %d bytes, more than a 16-bit offset reaches"
                         % len(tails.data))

    header = "\n".join([
        GENERATED_NOTICE,
        "// The suffix matcher's nodes and the parameters of their perfect hash.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        '#include "suffix_node.h"',
        "",
        "namespace native::generated {",
        "",
        "inline constexpr std::uint64_t kSuffixSeed = 0x%016Xu;" % seed,
        "inline constexpr std::uint32_t kSuffixNodeCount = %d;" % len(nodes),
        "inline constexpr int kSuffixBucketBits = %d;" % (len(displacements).bit_length() - 1),
        "inline constexpr std::uint32_t kSuffixBucketCount = %d;" % len(displacements),
        "",
        "extern const char kSuffixLabelTails[];",
        "// In perfect-hash slot order.",
        "extern const SuffixNode kSuffixNodes[kSuffixNodeCount];",
        "extern const std::uint16_t kSuffixDisplacements[kSuffixBucketCount];",
        "",
        "}  // namespace native::generated",
        "",
    ])
    source = "\n".join([
        GENERATED_NOTICE,
        '#include "suffix_matcher_data.h"',
        "",
        '#include "suffix_hash.h"',
        "",
        "namespace native::generated {",
        "",
        *agreement_checks("suffix_hash::", HASH_CONSTANTS),
        *agreement_checks("", NODE_CONSTANTS),
        "",
        "constinit const char kSuffixLabelTails[] =",
        tails.literal() + ";",
        "",
        "constinit const SuffixNode kSuffixNodes[kSuffixNodeCount] = {",
        "\n".join(node_lines),
        "};",
        "",
        "constinit const std::uint16_t kSuffixDisplacements[kSuffixBucketCount] = {",
        numbers(displacements),
        "};",
        "",
        "}  // namespace native::generated",
        "",
    ])
    return header, source


def write_all(out_dir, outputs):
    os.makedirs(out_dir, exist_ok=True)
    temporaries = []
    try:
        for name, content in outputs.items():
            handle, temporary = tempfile.mkstemp(dir=out_dir, prefix="." + name + ".")
            temporaries.append((temporary, os.path.join(out_dir, name)))
            with os.fdopen(handle, "w", encoding="utf-8", newline="\n") as stream:
                stream.write(content)
            os.chmod(temporary, 0o644)
        for temporary, final in temporaries:
            os.replace(temporary, final)
    finally:
        for temporary, _ in temporaries:
            if os.path.exists(temporary):
                os.unlink(temporary)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--psl", required=True)
    parser.add_argument("--brands", required=True)
    parser.add_argument("--policies", required=True)
    parser.add_argument("--out-dir", required=True)
    args = parser.parse_args(argv)
    try:
        rules = read_psl(args.psl)
        entries = build_entries(rules, read_brands(args.brands), read_policies(args.policies))
        nodes = build_suffix_nodes(rules, entries)
        rule_hash = build_perfect_hash([key.encode("utf-8") for key in entries])
        node_hash = build_node_hash(list(nodes))
        with open(args.psl, "rb") as handle:
            digest = hashlib.sha256(handle.read()).hexdigest()
        rule_table = emit_rule_table(entries, rule_hash, digest)
        suffix_matcher = emit_suffix_matcher(nodes, node_hash, dict(zip(entries, rule_hash[2])))
        write_all(args.out_dir, {
            "rule_table_data.h": rule_table[0],
            "rule_table_data.cpp": rule_table[1],
            "suffix_matcher_data.h": suffix_matcher[0],
            "suffix_matcher_data.cpp": suffix_matcher[1],
        })
    except (InputError, OSError, UnicodeError) as error:
        print("gen_rules.py: error: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
