#!/usr/bin/env python3
"""Finds the co_await forms that GCC 12 compiles into a broken coroutine.

- a co_await inside the condition of an if, while, for or switch (the coroutine resumes into a
  broken frame), wherever the condition's parentheses open and close;
- a braced list built inside a co_await statement (destroyed twice; a lambda's body is no such
  list). Lambdas there are checked by the compiler: a wait's condition must own nothing.

Usage: coawait_rules.py DIR...    lists each place and exits 1 when there is one
       coawait_rules.py --self-test    plants each form and checks that it is found
"""
import os
import re
import sys

KEYWORD = re.compile(r'\b(if|while|for|switch)\s*(?:constexpr\s*)?\(')
CO_AWAIT = re.compile(r'\bco_await\b')


def blank_comments_and_literals(text):
    """The text with comments, strings and character literals turned to blanks, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            open_paren = text.find('(', i)
            delim = text[i + 2:open_paren]
            j = text.find(')' + delim + '"', open_paren)
            j = n if j < 0 else j + len(delim) + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + ' ' * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def closing(text, open_at, opener='(', closer=')'):
    depth = 0
    for j in range(open_at, len(text)):
        if text[j] == opener:
            depth += 1
        elif text[j] == closer:
            depth -= 1
            if depth == 0:
                return j
    return len(text)


def statement_end(text, start):
    """Where the statement holding start ends: the first ';' outside brackets, or an unmatched
    closing bracket."""
    depth = 0
    for j in range(start, len(text)):
        ch = text[j]
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            if depth == 0:
                return j
            depth -= 1
        elif ch == ';' and depth == 0:
            return j
    return len(text)


def lambda_body(text, brace_at):
    """True when the brace opens a lambda's body: `](...) {`, `] {`, `mutable {`, `-> T {`."""
    before = text[:brace_at].rstrip()
    if before.endswith(']') or before.endswith('mutable') or before.endswith('noexcept'):
        return True
    if before.endswith(')'):
        depth = 0
        for j in range(len(before) - 1, -1, -1):
            if before[j] == ')':
                depth += 1
            elif before[j] == '(':
                depth -= 1
                if depth == 0:
                    return before[:j].rstrip().endswith(']')
    return bool(re.search(r'\]\s*(\([^()]*\))?\s*->\s*[\w:<>]+$', before))


def findings(text):
    clean = blank_comments_and_literals(text)
    line_of = lambda pos: clean.count('\n', 0, pos) + 1
    found = []
    for m in KEYWORD.finditer(clean):
        open_at = m.end() - 1
        inside = clean[open_at:closing(clean, open_at) + 1]
        hit = CO_AWAIT.search(inside)
        if hit:
            found.append((line_of(open_at + hit.start()), 'co_await in the condition of ' + m.group(1)))
    for m in CO_AWAIT.finditer(clean):
        end = statement_end(clean, m.end())
        j = m.end()
        while j < end:
            if clean[j] == '{':
                if not lambda_body(clean, j):
                    found.append((line_of(j), 'braced list inside a co_await statement'))
                    break
                j = closing(clean, j, '{', '}')
            j += 1
    return sorted(set(found))


PLANTED = {
    'if (co_await step()) {}': 1,
    'while (!co_await step()) {}': 1,
    'if (ready(a) && co_await step()) {}': 1,
    'if (ready &&\n    co_await step()) {}': 1,
    'switch (co_await count()) {}': 1,
    'for (auto x : co_await list()) {}': 1,
    'if (const bool b = co_await step(); b) {}': 1,
    'do {} while (co_await step());': 1,
    'if constexpr (true) { if (f(g(1)) /* ) */ || co_await step()) {} }': 1,
    'co_await SendCommand(port, {letter, "\\r", 200});': 1,
    'const bool ok = co_await step(Command{1, 2});': 1,
    # Allowed forms.
    'const bool ok = co_await step();\nif (!ok) co_return;': 0,
    'const bool in = co_await rt::Until([=] { return over(); }, 10) && !over();': 0,
    'co_await streamLoop(a, [row] { return row > 0; });': 0,
    'co_await rt::Until([this]() -> bool { return m_done; }, 10);': 0,
    'co_await rt::Until([p]() mutable { return *p; }, 10);': 0,
    'if (x) { co_await step(); }': 0,
    '// if (co_await step()) in a comment\nconst char* s = "while (co_await x)";': 0,
    'for (int i = 0; i < 3; ++i) { const bool ok = co_await step(); }': 0,
}


def self_test():
    failed = 0
    for code, expected in PLANTED.items():
        got = len(findings(code))
        if got != expected:
            failed += 1
            print(f'expected {expected} finding(s), got {got}: {code!r}')
    print(f'{len(PLANTED) - failed} passed, {failed} failed')
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    status = 0
    for root in argv[1:]:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for line, what in findings(f.read()):
                        print(f'{path}:{line}: {what}')
                        status = 1
    return status


if __name__ == '__main__':
    sys.exit(main(sys.argv))
