#!/usr/bin/env python3
"""Writes every include of a program header with its folder ("sales/salesslip.h").

The build gives each folder's library a view of only the folders below it, so an include
written with its folder is what lets the build refuse one that runs against the layers.
Run it after adding files; it changes nothing that is already written this way.
"""
import os
import re
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
src = os.path.join(root, 'src')

folder_of = {}
for d in sorted(os.listdir(src)):
    p = os.path.join(src, d)
    if os.path.isdir(p):
        for f in os.listdir(p):
            if f.endswith('.h'):
                if f in folder_of:
                    sys.exit(f'{f} is in both {folder_of[f]} and {d}: header names must be unique')
                folder_of[f] = d

include = re.compile(r'^(\s*#\s*include\s+")([^"/]+)(".*)$')
changed = 0
for top in ('src', 'tests', 'tools', 'bench'):
    for dirpath, _, files in os.walk(os.path.join(root, top)):
        for f in files:
            if not f.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(dirpath, f)
            with open(path, encoding='utf-8') as fh:
                lines = fh.read().split('\n')
            out = []
            for line in lines:
                m = include.match(line)
                # A header beside the including file outside src/ (a test's own) stays as it is.
                if m and m.group(2) in folder_of and not (
                        top != 'src' and os.path.exists(os.path.join(dirpath, m.group(2)))):
                    line = f'{m.group(1)}{folder_of[m.group(2)]}/{m.group(2)}{m.group(3)}'
                out.append(line)
            # Keep each run of program includes in order, as the formatter would.
            i = 0
            while i < len(out):
                j = i
                while j < len(out) and out[j].startswith('#include "'):
                    j += 1
                if j > i + 1:
                    out[i:j] = sorted(out[i:j])
                i = max(j, i + 1)
            if out != lines:
                with open(path, 'w', encoding='utf-8') as fh:
                    fh.write('\n'.join(out))
                changed += 1
print(f'{changed} files rewritten')
