#!/usr/bin/env python3
"""Collects the SQL statements quoted in Markdown documents into the corpus file
that tests/platform/tsql/CorpusTest.cpp translates and prepares.

    tools/extract_sql_corpus.py [--trace FILE] DOC.md [DOC.md ...] > tests/platform/tsql/corpus/statements.sql

(--trace writes each record's id with the document text around it, to amend it.)

A statement is a double-quoted text that begins with a statement keyword,
joined with the quoted texts that continue it (line lists, "+" joins, CR
joins, "followed by"/"then"/"with" when the next text continues a clause).
A value the document builds at run time ("+ quoted value +") is filled with a
plausible literal. Then "$$" becomes "DEMO..", "##" becomes "SYS.." and each
":NAME" parameter becomes "?". Identical statements are listed once.

tools/sql_corpus_overrides.txt amends records by their id (the first 10 hex
digits of the SHA-1 of the extracted text), one a line:
    <id> <TAB> wrong <TAB> <reason>        the statement is itself wrong
    <id> <TAB> text <TAB> <statement>      the completed statement
    <id> <TAB> drop <TAB> <reason>         not a statement (a fragment of prose)
    <id> <TAB> sqlite <TAB> <reason>       right for SQL Server, beyond what the embedded database does
    <id> <TAB> schema <TAB> <reason>       needs a table or column the creation scripts do not make yet
"""
import hashlib
import os
import re
import sys

QUOTE = re.compile(r'"([^"\n]*)"')
START = re.compile(
    r"^\s*(select|insert|update|delete|exec|execute|create|drop|truncate|backup)\b", re.I
)
CLAUSE = re.compile(
    r"^\s*(where|and|or|order|group|having|from|left|right|inner|outer|cross|join|set|values|union|on|"
    r"when|then|else|end|as|into|with|\)|,|\(|\+|-|\*|=|<|>|not|in|is|like|between|case|isnull|"
    r"convert|cast|sum|max|min|count|top|distinct|select)\b|^\s*[,()+\-*/=<>']",
    re.I,
)
JOINER_WORDS = re.compile(
    r"\+|,|\bfollowed by\b|\bthen\b|\bwith\b|\band\b|\bplus\b|\bCR( LF)?\b|\ba carriage return\b|"
    r"\bcarriage return\b|\bline feed\b|\bdirectly\b|\bthe text\b|\bthe line\b|\bthe lines\b",
    re.I,
)
BREAK = re.compile(r"\n|\||\.\s|;|:\s|\bwhen\b|\bunless\b|\bonly\b|\bor\b|\belse\b|\botherwise\b", re.I)
OPEN_END = re.compile(
    r"(\bselect|\btop\s+\d+|\bdistinct|,|\(|\bfrom|\bwhere|\band|\bor|\bon|\bjoin|\bby|=|\bset|\bvalues|"
    r"\binto|\bas|\bunion(\s+all)?)\s*$",
    re.I,
)


def join_kind(gap):
    """How a gap between two quoted texts joins them: "plain", "value" or None."""
    if len(gap) > 110 or BREAK.search(gap):
        return None
    rest = JOINER_WORDS.sub(" ", re.sub(r"`[^`]*`", "`", gap)).strip()
    if not rest:
        return "plain"
    if rest == "two blanks":
        return "blanks"
    return "value"


def words(text):
    return len(re.findall(r"[A-Za-z_$#:*]+", text))


# What makes a quoted text a statement rather than a caption or a message.
SHAPES = {
    "select": re.compile(r"\bfrom\b|\(|@@|^\s*select\s+[\w'.]+\s*$", re.I),
    "insert": re.compile(r"\binto\b|\bvalues\b|\$\$|##|^\s*insert\s+[A-Z][A-Za-z0-9_]*\s*\(", re.I),
    "update": re.compile(r"\bset\b", re.I),
    "delete": re.compile(r"\bfrom\b|\bwhere\b|\$\$|##|^\s*delete\s+[A-Z][A-Z0-9_]+\s*$"),
    "exec": re.compile(r"\w"),
    "execute": re.compile(r"^\s*execute\s+\w+_\w+", re.I),
    "create": re.compile(r"\b(table|function|index|database|view|procedure)\b", re.I),
    "drop": re.compile(r"\b(table|function|index|database|view|procedure)\b", re.I),
    "truncate": re.compile(r"\btable\b", re.I),
    "backup": re.compile(r"\bdatabase\b", re.I),
}


def is_statement(sql):
    word = START.match(sql).group(1).lower()
    return SHAPES[word].search(sql) is not None


def placeholder(sql, following):
    """A literal for what the document adds at run time, from the SQL around it:
    nothing where a complete expression already stands (conditions added on),
    a value after an operator, a condition after WHERE, a table after FROM."""
    s = sql.rstrip()
    if s.count("'") % 2 == 1:
        return "1"
    if following.lstrip().startswith("."):
        return "DEMO"
    if s.endswith("*/") or following.lstrip()[:1] in ("(", "'"):
        return " "
    if re.search(r"(=|<>|<|>|\blike|\bin\s*\(|\(|,|\+|-|\*|/|\bthen|\belse|\bselect|\bdistinct|\bset)$", s, re.I):
        return " '1' "
    if re.search(r"\b(where|and|or|on|having|when)$", s, re.I):
        return " 1=1 "
    if re.search(r"\b(from|join|update|into|table|delete)$", s, re.I):
        return " DEMO..CMSMA "
    if re.search(r"\btop$", s, re.I):
        return " 10 "
    if re.search(r"\b(by)$", s, re.I):
        return " 1 "
    return " "


def balanced(sql):
    depth = 0
    quoted = False
    for c in sql:
        if c == "'":
            quoted = not quoted
        elif not quoted and c == "(":
            depth += 1
        elif not quoted and c == ")":
            depth -= 1
    return depth == 0 and not quoted


def complete(sql):
    """Closes a statement whose tail the document describes in words: an INSERT
    column list gets one parameter per column, an open SET list loses its comma."""
    m = re.match(r"(?is)^(\s*insert\s+(?:into\s+)?[\w.$#]+\s*)\((.*)$", sql)
    if m and (not balanced(sql) or not re.search(r"\b(values|select)\b", m.group(2), re.I)):
        names = re.split(r"\)|\bvalues\b", m.group(2), flags=re.I)[0]
        columns = [c.strip() for c in names.split(",") if re.fullmatch(r"\s*\w+\s*", c)]
        if columns:
            return "%s(%s) VALUES (%s)" % (m.group(1), ",".join(columns), ",".join("?" * len(columns)))
    if re.match(r"(?is)^\s*update\b", sql):
        sql = re.sub(r"(?s)\bset\s+'1'\s*$", "SET FLAG=FLAG ", sql, flags=re.I)
        sql = re.sub(r"(?s),\s*'1'\s*$", " ", sql)
        sql = re.sub(r"(?s),\s*'1'(\s+where\b)", r"\1", sql, flags=re.I)
    return sql


def chains(text, where=None):
    quotes = list(QUOTE.finditer(text))
    i = 0
    while i < len(quotes):
        first = quotes[i].group(1)
        if not START.match(first) or words(first) < 2:
            i += 1
            continue
        parts = [first]
        j = i
        while j + 1 < len(quotes):
            gap = text[quotes[j].end() : quotes[j + 1].start()]
            nxt = quotes[j + 1].group(1)
            so_far = "".join(parts)
            continues_union = re.search(r"(union(\s+all)?|\()\s*$", so_far, re.I) is not None
            if START.match(nxt) and not continues_union:
                break
            kind = join_kind(gap)
            continues = (
                CLAUSE.match(nxt) is not None or continues_union or nxt.startswith("'") or nxt.startswith(".")
            )
            # a listed line goes on the statement when the statement waits for more or the line is SQL
            listed = re.fullmatch(r"\s*[,+]?\s*", gap) and (
                OPEN_END.search(so_far) or re.search(r"[,=(.*]|\s(from|where|join|on|and|or|as)\s", nxt, re.I)
            )
            if kind == "plain" and (continues or listed):
                # "a" + "b" joins as written; listed lines stand on lines of their own
                parts.append(("" if "+" in gap and not re.search(r"\bCR\b|carriage", gap) else "\n") + nxt)
            elif kind == "blanks":
                parts.append("  " + nxt)
            elif kind == "value" and continues:
                parts.append(placeholder(so_far, nxt) + nxt)
            else:
                break
            j += 1
        # a statement left open where the document adds the rest at run time
        so_far = "".join(parts)
        rest = placeholder(so_far, "")
        if rest.strip():
            parts.append(rest + ("'" if rest == "1" else ""))
        if where is not None:
            where.append((quotes[i].start(), quotes[j].end()))
        if is_statement("".join(parts)):
            yield complete("".join(parts))
        elif where is not None:
            where.pop()
        i = j + 1


def normalise(sql):
    out = []
    k = 0
    quoted = False
    while k < len(sql):
        c = sql[k]
        if c == "'":
            quoted = not quoted
            out.append(c)
            k += 1
        elif not quoted and sql.startswith("$$", k):
            out.append("DEMO..")
            k += 2
        elif not quoted and sql.startswith("##", k):
            out.append("SYS..")
            k += 2
        elif not quoted and c == ":" and k + 1 < len(sql) and (sql[k + 1].isalnum() or sql[k + 1] in "_.#$@"):
            # a parameter name runs as the query object reads it
            k += 1
            while k < len(sql) and (sql[k].isalnum() or sql[k] in "_.#$@"):
                k += 1
            out.append("?")
        else:
            out.append(c)
            k += 1
    return "".join(out).replace("\r\n", "\n").replace("\\r", "\n").strip()


def record_id(text):
    return hashlib.sha1(text.encode("utf-8")).hexdigest()[:10]


def load_overrides(path):
    table = {}
    if not os.path.exists(path):
        return table
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            rid, kind, value = line.split("\t", 2)
            table[rid] = (kind, value.replace("\\n", "\n"))
    return table


def main(paths):
    here = os.path.dirname(os.path.abspath(__file__))
    overrides = load_overrides(os.path.join(here, "sql_corpus_overrides.txt"))
    trace = None
    if paths and paths[0] == "--trace":
        trace = open(paths[1], "w", encoding="utf-8")
        paths = paths[2:]
    seen = set()
    records = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        where = []
        for raw in chains(text, where):
            rid = record_id(raw)
            if trace:
                a, b = where[-1]
                trace.write("%s\t%s\t%s\n" % (rid, os.path.basename(path), text[max(0, a - 150) : b + 250].replace("\n", " ")))
            kind, value = overrides.get(rid, ("", ""))
            if kind == "drop":
                continue
            sql = value if kind == "text" else normalise(raw)
            key = " ".join(sql.split()).lower()
            if key in seen:
                continue
            seen.add(key)
            marked = kind in ("wrong", "sqlite", "schema")
            records.append((rid, kind if marked else "", value if marked else "", sql))
    out = sys.stdout
    out.write("-- T-SQL statements of the system, each translated and prepared against the full schema\n")
    out.write("-- by CorpusTest. Records end with a line \"GO\"; \"-- id\" names the record, \"-- wrong:\"\n")
    out.write("-- marks a statement that is itself wrong, \"-- sqlite:\" one the embedded database cannot run\n")
    out.write("-- as SQL Server does (translated only), \"-- schema:\" one that needs a table or column the\n")
    out.write("-- creation scripts do not make yet, each with the reason. Generated by\n")
    out.write("-- tools/extract_sql_corpus.py; amend records in tools/sql_corpus_overrides.txt.\n")
    for rid, kind, reason, sql in records:
        out.write("\n-- id " + rid + "\n")
        if kind:
            out.write("-- " + kind + ": " + reason + "\n")
        out.write(sql + "\nGO\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
