#!/usr/bin/env python3
"""The code of the pages, the plug-ins, the main program and the tools turns
text into a number only through the checked reader (plugin::RecordReader,
or ParseNumber / ParseCount on a value read with IniDocument::GetChecked)
and the number edit's own parse.

The check reads each source as C++ tokens, with comments and the insides of
string and character literals removed and lines joined, so that the shape
of the code does not matter: a conversion split over two lines, a pointer
to a conversion, a conversion behind a using-declaration are all the same
tokens. It finds:

  conversion  any mention of a C or C++ conversion that takes a number from
              a text (strtod, atoi, std::stoi, std::from_chars, sscanf, ...)
              or of LeadingInteger;
  digits      a digit's value worked out by hand ("c - '0'"): a number
              parse of the code's own;
  extraction  a stream read into a value with ">>" (std::istringstream and
              the other input streams);
  unchecked   a number parse of a value read with an unchecked getter (Get,
              GetIniText, ReadIniText, ReadString, PrintHeaderValue), in the
              same statement or through a variable that holds such a value;
  compared    such a value compared with a numeral ("!= \"0\"" takes a cut
              "0\\0" or "0x1" for ticked).

Test and fuzz code is left out: its oracles read the files on their own to
check the readers. The allow-list names the few conversions of texts that
come from no file, each with its reason.

    file_numbers_check.py SOURCE_TREE [PROBE_FILE]

With a probe file, the check first proves itself on it: every case there
marked "// ---- caught: NAME" must be found, every case marked
"// ---- clean: NAME" must not.
"""
import os
import re
import sys

AREAS = ("pages", "plugins", "host", "tools")
LEFT_OUT = re.compile(r"/(tests|fuzz|testing)/")

CONVERSIONS = {
    "strtod", "strtof", "strtold", "strtol", "strtoll", "strtoul", "strtoull", "strtoimax", "strtoumax",
    "wcstod", "wcstof", "wcstol", "wcstoll", "wcstoul", "wcstoull",
    "atof", "atoi", "atol", "atoll",
    "sscanf", "scanf", "fscanf", "vsscanf", "vscanf", "vfscanf", "swscanf",
    "stoi", "stol", "stoll", "stoul", "stoull", "stof", "stod", "stold",
    "from_chars", "LeadingInteger",
}
STREAM_TYPES = {"istringstream", "stringstream", "istream", "ifstream", "fstream", "iostream",
                "wistringstream", "wstringstream", "wifstream", "basic_istringstream", "basic_istream"}
GETTERS = {"GetIniText", "ReadIniText", "ReadString", "PrintHeaderValue"}
PARSERS = {"ParseNumber", "ParseCount", "ParseDecimal", "ParseDecimalInteger"}

# "<path>|<tokens the statement holds>|<why>": the tokens as the check shows
# them, joined by single spaces.
ALLOWED = [
    ("pages/report/src/linearity_test_dlg.cpp", "std :: strtod ( text . c_str ( )",
     "a cell of the page's own table: typed, or measured and written by the page"),
    ("pages/report/src/calibration_report.cpp", "std :: strtod ( text . c_str ( )",
     "the error cell the page measured and wrote itself"),
    ("pages/ostrel/src/linearity_test_dlg.cpp", "std :: strtol ( text . c_str ( )",
     "a percent cell of the page's own table"),
    ("pages/ostrel/src/linearity_test_dlg.cpp", "std :: strtod ( GetItemText ( kError [ i ] )",
     "the error cell the page measured and wrote itself"),
    ("pages/flow/src/flow_conversion.cpp", "std :: from_chars ( shortest , written . ptr , parsed )",
     "the shortest decimal of a float the page just wrote with to_chars"),
    ("pages/target/src/target_user_trim_dlg.cpp", "std :: from_chars ( text , end , decimal )",
     "the shortest decimal of a float the page just wrote with to_chars"),
    ("host/app/port_list.cpp", "std :: stoul ( std :: string ( digits ) )",
     "a device name's number, checked to be at most six digits first"),
    ("host/app/port_list.cpp", "std :: stol ( pid )", "a file name's process number, checked to be at most nine digits first"),
    ("pages/device/src/tag_date_dlg.cpp", "value = value * 10 + ( text [ i ] - '0' )",
     "a typed date field: digits only, at most eight, the whole text"),
    ("pages/corvel/src/elvaro_settings_dlg.cpp", "( digit - '0' )",
     "the instrument's character codes of the digits, a table, not a reading"),
    ("pages/offline/src/download_values.cpp", "value = value * 10 + static_cast < std :: uint64_t > ( c - '0' )",
     "the offline download's checked reader: whole decimal integers in range only"),
    ("host/app/port_list.cpp", "active >> word", "the words (device names) of the kernel's console list"),
    ("host/app/port_list.cpp", "type >> value", "the kernel's UART type of a serial device (sysfs), 0 for none"),
]

TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<id>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<num>\.?[0-9](?:[0-9A-Za-z_.']|[eEpP][-+])*)
  | (?P<punct>::|->|>>=|<<=|>>|<<|==|!=|<=|>=|&&|\|\||\+\+|--|[-+*/%&|^!~=<>?:;,.(){}\[\]#\\@$])
""", re.VERBOSE | re.DOTALL)


def tokens(text):
    """(kind, value) pairs; a string literal keeps its content, unquoted."""
    out = []
    pos = 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            pos += 1
            continue
        pos = m.end()
        kind = m.lastgroup
        if kind in ("ws", "line_comment", "block_comment"):
            continue
        if kind == "delim":
            kind = "raw"
        value = m.group(0)
        if kind in ("str", "raw"):
            body = value[value.index('"') + 1:-1]
            out.append(("str", body))
        elif kind == "chr":
            out.append(("chr", value[value.index("'") + 1:-1]))
        else:
            out.append((kind, value))
    return out


def statements(toks):
    """The token list cut at ; { and }: each piece is looked at alone."""
    current = []
    for t in toks:
        # A brace after a name may open the name's braced initialisation:
        # it stays with the statement it belongs to.
        if t == ("punct", "{") and current and current[-1][0] == "id":
            current.append(t)
            continue
        if t[0] == "punct" and t[1] in (";", "{", "}"):
            if current:
                yield current
            current = []
        else:
            current.append(t)
    if current:
        yield current


def shown(statement):
    quotes = {"str": '"', "chr": "'"}
    return " ".join(quotes[k] + v + quotes[k] if k in quotes else v for k, v in statement)


def getter_call(statement, i):
    """Whether a getter call starts at token i."""
    k, v = statement[i]
    if k != "id" or i + 1 >= len(statement) or statement[i + 1] != ("punct", "("):
        return False
    if v in GETTERS:
        return True
    return v == "Get" and i > 0 and statement[i - 1][0] == "punct" and statement[i - 1][1] in (".", "->")


def findings(text):
    """(rule, statement text) for each finding in one source's text."""
    found = []
    streams = set()
    tainted = set()
    for st in statements(tokens(text)):
        ids = [v for k, v in st if k == "id"]
        has_getter = any(getter_call(st, i) for i in range(len(st)))
        # Stream variables declared here: a stream type, then its name.
        for i in range(len(st) - 1):
            if st[i][0] == "id" and st[i][1] in STREAM_TYPES:
                at = i + 1
                while at < len(st) and st[at][0] == "punct" and st[at][1] in ("&", "&&", "*"):
                    at += 1
                if at < len(st) and st[at][0] == "id":
                    streams.add(st[at][1])
        # Variables given an unchecked getter's value.
        if has_getter:
            for i in range(1, len(st)):
                if st[i][0] == "punct" and st[i][1] in ("=", "(", "{") and st[i - 1][0] == "id":
                    rest = st[i + 1:]
                    if any(getter_call(rest, j) for j in range(len(rest))):
                        if st[i][1] == "=" or (i >= 2 and st[i - 2][0] == "id"):
                            tainted.add(st[i - 1][1])
                        break
        rules = []
        if any(v in CONVERSIONS for v in ids):
            rules.append("conversion")
        # A digit's value by hand ("c - '0'"): a number parse of its own.
        if any(st[i] == ("punct", "-") and st[i + 1] == ("chr", "0") for i in range(len(st) - 1)):
            rules.append("digits")
        extract = any(st[i] == ("punct", ">>") and i > 0 and
                      ((st[i - 1][0] == "id" and st[i - 1][1] in streams | {"cin"}) or
                       any(v in STREAM_TYPES for v in ids))
                      for i in range(len(st)))
        if extract:
            rules.append("extraction")
        if any(v in PARSERS for v in ids):
            parsed_names = set()
            for i, (k, v) in enumerate(st):
                if k == "id" and v in PARSERS:
                    depth = 0
                    for k2, v2 in st[i + 1:]:
                        if (k2, v2) == ("punct", "("):
                            depth += 1
                        elif (k2, v2) == ("punct", ")"):
                            depth -= 1
                            if depth == 0:
                                break
                        elif k2 == "id":
                            parsed_names.add(v2)
            if has_getter or parsed_names & tainted:
                rules.append("unchecked")
        if has_getter:
            for i in range(len(st) - 1):
                if st[i][0] == "punct" and st[i][1] in ("==", "!=") and st[i + 1][0] == "str" \
                        and re.match(r"[-+0-9]", st[i + 1][1]):
                    rules.append("compared")
                    break
        for rule in rules:
            found.append((rule, shown(st)))
    return found


USED = set()


def allowed(path, statement):
    for i, (p, what, _) in enumerate(ALLOWED):
        if path == p and what in statement:
            USED.add(i)
            return True
    return False


def prove(probe_file):
    """Every "caught" case of the probe is found, no "clean" one is."""
    text = open(probe_file, encoding="utf-8").read()
    cases = re.split(r"^// ---- (caught|clean): (.*)$", text, flags=re.M)
    problems = []
    for i in range(1, len(cases), 3):
        kind, name, body = cases[i], cases[i + 1].strip(), cases[i + 2]
        hits = findings(body)
        if kind == "caught" and not hits:
            problems.append("the check misses: " + name)
        if kind == "clean" and hits:
            problems.append("the check takes a checked reading for an unchecked one: " + name +
                            " (" + "; ".join(r + ": " + s for r, s in hits) + ")")
    return problems


def main():
    source = sys.argv[1]
    problems = prove(sys.argv[2]) if len(sys.argv) > 2 else []
    for area in AREAS:
        for folder, _, files in os.walk(os.path.join(source, area)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), source).replace(os.sep, "/")
                if LEFT_OUT.search("/" + path):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    for rule, statement in findings(f.read()):
                        if not allowed(path, statement):
                            problems.append("%s: %s: %s" % (path, rule, statement))
    # An entry of the allow-list that no longer finds its conversion goes.
    for i, (p, what, _) in enumerate(ALLOWED):
        if i not in USED:
            problems.append("%s: the allow-list names \"%s\", which is no longer there" % (p, what))
    if problems:
        print("A number read from a file past the checked reader:")
        for p in problems:
            print("  " + p)
        return 1
    print("file numbers: every conversion is the checked reader's or allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
