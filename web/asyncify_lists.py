#!/usr/bin/env python3
"""Which functions of the page can be on the stack while it waits, from the linked wasm's calls.

Asyncify, left to itself, assumes that every indirect call may reach a wait, so it prepares every
function that makes one, and every function calling those, to be suspended: most of the program
and much of the C++ library. Here each indirect call is followed only to the functions of the table
that have its type (a call of another type traps, so it cannot reach them), and the exception
helpers invoke_* are indirect calls too. What cannot reach a suspending import that way is written
out as the remove-list, so that Asyncify leaves it alone; the rest keeps Asyncify's own analysis,
and so does any function the optimiser makes later.

Usage: asyncify_lists.py WAT OUT_REMOVE_LIST [OUT_SUSPENDING_LIST]
WAT is wasm-dis's text of the program linked without Asyncify, with function names kept.
"""

import re
import sys
from collections import defaultdict

# The imports that suspend: our own waits (EM_ASYNC_JS makes them __asyncjs__*), and fd_sync, which
# saves the browser's storage when a file is flushed; and those of emscripten's own list that a
# C++ program could come to import.
SUSPENDING_IMPORTS = re.compile(r'^(env\.__asyncjs__.*|wasi_snapshot_preview1\.fd_sync|env\.emscripten_sleep'
                                r'|env\.emscripten_wget.*|env\.emscripten_idb_.*|env\._emval_await)$')
# The exception helpers call the table's function at their first argument with the rest.
INVOKE = re.compile(r'^env\.invoke_')

FUNC = re.compile(r'^ \(func \$(\S+)(.*)$')
IMPORT = re.compile(r'^ \(import "([^"]+)" "([^"]+)" \(func \$(\S+)(.*)\)\)$')
CALL = re.compile(r'\((?:return_)?call \$(\S+?)(?:\)|\s|$)')
CALL_INDIRECT = re.compile(r'\((?:return_)?call_indirect (?:\$\S+ )?\(type \$(\S+?)\)')
ELEM = re.compile(r'^ \(elem [^$]*(.*)\)$')


def unescape(name):
    """wasm-dis writes the bytes of a name that wat does not allow as \\hh."""
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def signature_of_header(rest):
    """'(param $0 i32) (param $1 f64) (result i32)' -> 'i32_f64=>i32'."""
    params = []
    results = []
    for kind, body in re.findall(r'\((param|result)([^()]*)\)', rest):
        types = [t for t in body.split() if not t.startswith('$')]
        (params if kind == 'param' else results).extend(types)
    return '_'.join(params) + '=>' + '_'.join(results)


def signature_of_type_name(name):
    """Binaryen's type names: '$i32_f64_=>_none', '$none_=>_i32'."""
    params, results = name.split('_=>_')
    return ('' if params == 'none' else params) + '=>' + ('' if results == 'none' else results)


def read(wat_path):
    signature = {}
    imports = set()
    calls = defaultdict(set)
    indirect = defaultdict(set)
    suspending = set()
    invokes = set()
    table = []
    constant_invokes = []  # (caller, table slot)
    current = None
    with open(wat_path, encoding='utf-8') as wat:
        lines = wat.readlines()
        for number, line in enumerate(lines):
            imported = IMPORT.match(line)
            if imported:
                module, field, name, rest = imported.groups()
                full = module + '.' + field
                signature[name] = signature_of_header(rest)
                imports.add(name)
                if SUSPENDING_IMPORTS.match(full):
                    suspending.add(name)
                elif INVOKE.match(full):
                    invokes.add(name)
                continue
            func = FUNC.match(line)
            if func:
                current = func.group(1)
                signature[current] = signature_of_header(func.group(2).split('(local', 1)[0])
                continue
            elem = ELEM.match(line)
            if elem:
                offset = int(re.search(r'\(i32\.const (\d+)\)', line).group(1))
                table.extend([None] * (offset - len(table)))
                table.extend(n[1:] for n in elem.group(1).split() if n.startswith('$'))
                continue
            if current is None:
                continue
            for callee in CALL.findall(line):
                if callee not in invokes:
                    calls[current].add(callee)
                    continue
                # Mostly the function called is a constant slot of the table, as its first argument
                # (on the same line or the next); otherwise any of the table's of its type.
                following = line + (lines[number + 1] if number + 1 < len(lines) else '')
                slot = re.search(r'\(call \$' + re.escape(callee) + r'\s+\(i32\.const (\d+)\)', following)
                if slot:
                    constant_invokes.append((current, int(slot.group(1))))
                else:
                    params, results = signature[callee].split('=>')
                    indirect[current].add('_'.join(params.split('_')[1:]) + '=>' + results)
            for type_name in CALL_INDIRECT.findall(line):
                indirect[current].add(signature_of_type_name(type_name))
    if not suspending:
        raise SystemExit('asyncify_lists.py: no suspending import found; is this the page\'s wasm?')
    for caller, slot in constant_invokes:
        calls[caller].add(table[slot])
    by_signature = defaultdict(set)
    for name in table:
        if name is not None:
            by_signature[signature[name]].add(name)
    for caller, types in indirect.items():
        for sig in types:
            calls[caller] |= by_signature.get(sig, set())
    # Imports are Asyncify's own list; the lists here name the program's functions only.
    return {n: s for n, s in signature.items() if n not in imports}, calls, suspending


def reaching(calls, targets):
    callers = defaultdict(set)
    for caller, callees in calls.items():
        for callee in callees:
            callers[callee].add(caller)
    found = set(targets)
    work = list(targets)
    while work:
        for caller in callers[work.pop()]:
            if caller not in found:
                found.add(caller)
                work.append(caller)
    return found


def wildcard_match(entry, name):
    """Binaryen's matching of a list entry: '*' stands for any run of characters. Each piece between
    stars is taken at its first place after the one before: that finds a match whenever there is
    one, without backtracking."""
    pieces = entry.split('*')
    if len(pieces) == 1:
        return entry == name
    first, last = pieces[0], pieces[-1]
    if not name.startswith(first) or not name.endswith(last) or len(first) + len(last) > len(name):
        return False
    at = len(first)
    end = len(name) - len(last)
    for piece in pieces[1:-1]:
        found = name.find(piece, at, end)
        if found < 0:
            return False
        at = found + len(piece)
    return True


def listable(name):
    """The entry that stands for a name or a prefix. Emscripten reads '.', '#' and '?' in the list as
    ' ', '&' and ',', and binaryen splits the list at commas, rejoining the parts until brackets
    balance: so these characters, and brackets of a kind that does not balance, become wildcards."""
    entry = re.sub(r'[.,#?]', '*', name)
    for opening, closing in ('()', '<>', '[]', '{}'):
        if entry.count(opening) != entry.count(closing):
            entry = entry.replace(opening, '*').replace(closing, '*')
    return entry


# Binaryen matches the entries by trying each way the stars can stretch: its time grows as the
# names' length to the power of the stars, so an entry has few.
MAX_STARS = 2


def compress(names, keep_out):
    """The remove-list: for each name, its shortest prefix ending at a '::' or a space or before a
    '(' or a '<' that matches none of keep_out, followed by '*'; or the name itself. No entry
    matches a name of keep_out."""
    def clear_of_keep_out(entry):
        return entry.count('*') <= MAX_STARS and not any(wildcard_match(entry, k) for k in keep_out)

    chosen = set()
    covered_by = set()  # the prefixes chosen, for names they already cover
    for name in sorted(names):
        cuts = [m.end() for m in re.finditer(r'::| ', name)] + [m.start() for m in re.finditer(r'[(<]', name)]
        cuts = sorted(set(cuts))
        if any(name[:cut] in covered_by for cut in cuts):
            continue
        for cut in cuts + [None]:
            entry = listable(name[:cut]) + '*' if cut is not None else listable(name)
            if clear_of_keep_out(entry):
                chosen.add(entry)
                if cut is not None:
                    covered_by.add(name[:cut])
                break
        # else it keeps Asyncify's own analysis: safe, only larger
    return sorted(chosen)


def lists(wat_path):
    """(remove-list entries, names of the functions that may be on the stack in a wait, all names)."""
    signature, calls, suspending = read(wat_path)
    may_suspend = reaching(calls, suspending)
    names = {unescape(n) for n in signature}
    suspend_names = {unescape(n) for n in may_suspend if n in signature}
    # Binaryen's own wrappers (legalfunc$..., for 64-bit values across the JavaScript boundary) stand
    # between a call and an import whose types they change: they keep Asyncify's own analysis.
    removable = {n for n in names - suspend_names if not re.match(r'^[a-z]+\$', n)}
    return compress(removable, names - removable), suspend_names, names


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    removed, suspend_names, names = lists(sys.argv[1])
    with open(sys.argv[2], 'w', encoding='utf-8') as out:
        out.write('\n'.join(removed) + '\n')
    if len(sys.argv) == 4:
        with open(sys.argv[3], 'w', encoding='utf-8') as out:
            out.write('\n'.join(sorted(suspend_names)) + '\n')
    print(f'asyncify_lists.py: {len(suspend_names)} of {len(names)} functions may be on the stack in a wait; '
          f'{len(removed)} remove-list entries')


if __name__ == '__main__':
    main()
