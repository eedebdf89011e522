#!/usr/bin/python3
"""Checks a purge that kelvarnost-cli made of a base from windows-e2e-base, reading every record
of every file with dbfread.

  purge-check.py BASE EXPECTED [--analysis FILE] [--journal FILE] [--held FILE.DBF]...

EXPECTED is what windows-e2e-base printed. --analysis: the output of `analyze`, which must list
the expected lines. --journal: the output of `clean`; no statement may have failed and the
completion line comes last. --held: tables that another program held during the purge: they and
the journal must be untouched, and the journal must say why it was kept.
"""
import argparse
import os
import sys

import dbfread


def lines(path, problems):
    with open(path, 'rb') as f:
        data = f.read().decode('utf-8')
    if data and '\r\n' not in data:
        problems.append(f'{path}: lines do not end in CR LF')
    return data.replace('\r\n', '\n').splitlines()


def deleted_records(path):
    table = dbfread.DBF(path, load=False)
    header = table.header
    marks = []
    with open(path, 'rb') as f:
        for i in range(header.numrecords):
            f.seek(header.headerlen + i * header.recordlen)
            if f.read(1) == b'*':
                marks.append(i)
    return marks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('base')
    parser.add_argument('expected')
    parser.add_argument('--analysis')
    parser.add_argument('--journal')
    parser.add_argument('--held', action='append', default=[])
    args = parser.parse_args()
    problems = []

    expected = {'document': [], 'system': [], 'deleted': {}}
    with open(args.expected, encoding='utf-8') as f:
        for line in f.read().splitlines():
            kind, rest = line.split('\t', 1)
            if kind == 'deleted':
                name, records = rest.split('\t')
                expected['deleted'][name] = [int(n) for n in records.split()]
            else:
                expected[kind].append(rest)

    if args.analysis:
        analysis = lines(args.analysis, problems)
        if analysis != expected['document'] + expected['system']:
            problems.append('analyze listed:\n  ' + '\n  '.join(analysis))

    untouched = set(args.held)
    if untouched:
        untouched.add('1SJOURN.DBF')
    if args.journal:
        journal = lines(args.journal, problems)
        for line in journal:
            if 'DT12' in line:
                problems.append(f'journal names DT12: {line!r}')
            held_table = 'Журнал сохранён' in line or any(
                name[:-4].lower() in line.lower() for name in args.held)
            if line.count('\t') >= 3 and not line.endswith('\t') and not held_table:
                problems.append(f'a statement failed: {line!r}')
        if args.held:
            if not any('Журнал сохранён' in line for line in journal):
                problems.append('the journal does not say it was kept')
        elif not journal or not journal[-1].startswith('\tОчистка закончена! Времени затрачено: '):
            problems.append('no completion line at the end of the journal')

    files = sorted(f for f in os.listdir(args.base) if f.upper().endswith('.DBF'))
    for name in files:
        want = [] if name in untouched else expected['deleted'].get(name, [])
        seen = deleted_records(os.path.join(args.base, name))
        if seen != want:
            problems.append(f'{name}: deleted {seen}, expected {want}')
    missing = set(expected['deleted']) - set(files)
    if missing:
        problems.append(f'files missing from the base: {sorted(missing)}')

    if problems:
        print('\n'.join(problems), file=sys.stderr)
        return 1
    marked = sum(len(v) for k, v in expected['deleted'].items() if k not in untouched)
    print(f'{args.base}: {len(files)} files checked, {marked} records marked deleted as expected')
    return 0


if __name__ == '__main__':
    sys.exit(main())
