#!/usr/bin/env python3
"""Puts the example row under the headings of the import templates (.xls, 97-2003).

The import passes over a row whose first cell begins with "【示例】"; the example shows the
operator how each column is filled in (codes and phone numbers as text, prices and quantities
as plain numbers, dates as the columns keep them). Run it after changing an example:

    python3 resources/templates/make-templates.py

It keeps each workbook's headings, styles and settings, drops whatever stands below the
headings, writes the example as row 2 and rewrites the compound file. Python 3 only.
"""

import os
import struct
import sys

MARK = "【示例】"
NOTE = "以【示例】开头的行不导入，可以删除或改写"

# Heading -> example value: str is written as text, int/float as a number.
EXAMPLES = {
    "商品资料.xls": {
        "类别": MARK + "饮料",
        "编码": "6901234567890",
        "商品名称": "可乐 500ml",
        "单位": "瓶",
        "采购单价": 2.5,
        "销售单价": 3.5,
        "库存数量": 24,
        "库存单价": 2.5,
        "库存金额": 60,
        "数量提成": 0,
        "金额提成": 0,
        "积分基数": 1,
        "商品描述": "碳酸饮料",
        "备注": NOTE + "；价格、数量只填数字",
        "打折标记": "打折",
    },
    "厂商资料.xls": {
        "名称": MARK + "华联供货",
        "联系人": "王经理",
        "联系方式": "13800000000",
        "传真号码": "010-12345678",
        "联系地址": "北京市朝阳区",
        "邮政编码": "100000",
        "开户银行": "工商银行",
        "银行帐号": "6222000011112222",
        "备注": NOTE,
    },
    "会员资料.xls": {
        "会员卡号": MARK + "1001",
        "会员姓名": "张三",
        "性别": "男",
        "会员等级": "金卡会员",
        "会员折扣": 0.9,
        "总积分": 0,
        "总消费": 0,
        "证件编码": "110101198102050011",
        "邮政编码": "100000",
        "出生日期": "19810205",
        "联系方式": "13800000000",
        "联系地址": "北京市朝阳区",
        "备注": NOTE + "；出生日期写作19810205，开卡日期写作2026-01-02",
        "开卡日期": "2026-01-02",
        "可用标记": "可用",
    },
    "赠品资料.xls": {
        "编码": MARK + "Z001",
        "赠品名称": "雨伞",
        "单位": "把",
        "库存数量": 10,
        "库存单价": 15,
        "库存金额": 150,
        "所需积分": 300,
    },
}

END, FREE, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
SECTOR, MINI, CUTOFF = 512, 64, 4096


# ---- the compound file ----


def read_compound(data):
    """The streams of a compound file (name -> bytes) in directory order, and the root's class id."""
    if data[:8] != bytes.fromhex("D0CF11E0A1B11AE1"):
        raise SystemExit("not a compound file")
    size = 1 << struct.unpack_from("<H", data, 30)[0]
    mini = 1 << struct.unpack_from("<H", data, 32)[0]
    fat_count, dir_start = struct.unpack_from("<I", data, 44)[0], struct.unpack_from("<I", data, 48)[0]
    cutoff, minifat_start = struct.unpack_from("<I", data, 56)[0], struct.unpack_from("<I", data, 60)[0]
    if fat_count > 109:
        raise SystemExit("file too large for this tool")
    difat = struct.unpack_from("<109I", data, 76)[:fat_count]

    def sector(i):
        return data[size + i * size : size + (i + 1) * size]

    fat = []
    for s in difat:
        fat += struct.unpack("<%dI" % (size // 4), sector(s))

    def chain(s):
        out = []
        while s < 0xFFFFFFFA:
            out.append(s)
            s = fat[s]
        return out

    directory = b"".join(sector(s) for s in chain(dir_start))
    entries = []
    for i in range(len(directory) // 128):
        e = directory[i * 128 : (i + 1) * 128]
        length = struct.unpack_from("<H", e, 64)[0]
        entries.append((e[: max(length - 2, 0)].decode("utf-16le"), e[66], e[80:96], *struct.unpack_from("<II", e, 116)))
    root = entries[0]
    ministream = b"".join(sector(s) for s in chain(root[3])) if root[3] < 0xFFFFFFFA else b""
    minifat = []
    if minifat_start < 0xFFFFFFFA:
        for s in chain(minifat_start):
            minifat += struct.unpack("<%dI" % (size // 4), sector(s))
    streams = {}
    for name, kind, _clsid, start, length in entries[1:]:
        if kind != 2:
            continue
        if length < cutoff:
            out, s = b"", start
            while s < 0xFFFFFFFA:
                out += ministream[s * mini : (s + 1) * mini]
                s = minifat[s]
        else:
            out = b"".join(sector(s) for s in chain(start))
        streams[name] = out[:length]
    return streams, root[2]


def entry_key(name):
    # Siblings are ordered by name length, then by the upper-cased name.
    return (len(name), name.upper())


def write_compound(streams, root_clsid):
    """A compound file (version 3) holding `streams`, every one smaller than 4096 bytes."""
    names = list(streams)
    if any(len(streams[n]) >= CUTOFF for n in names):
        raise SystemExit("stream too large for this tool")
    # The mini stream: each stream from a 64-byte boundary, chained in the mini FAT.
    ministream, minifat, starts = b"", [], {}
    for n in names:
        body = streams[n]
        count = max(1, (len(body) + MINI - 1) // MINI)
        starts[n] = len(minifat)
        minifat += [len(minifat) + i + 1 for i in range(count - 1)] + [END]
        ministream += body.ljust(count * MINI, b"\0")

    entries_count = 1 + len(names)
    dir_sectors = (entries_count * 128 + SECTOR - 1) // SECTOR
    minifat_sectors = (len(minifat) * 4 + SECTOR - 1) // SECTOR
    mini_sectors = (len(ministream) + SECTOR - 1) // SECTOR
    fat_sectors = 1
    while fat_sectors * (SECTOR // 4) < fat_sectors + dir_sectors + minifat_sectors + mini_sectors:
        fat_sectors += 1
    if fat_sectors > 109:
        raise SystemExit("file too large for this tool")

    fat = [FATSECT] * fat_sectors
    dir_start = len(fat)

    def run(count):
        first = len(fat)
        fat.extend([first + i + 1 for i in range(count - 1)] + [END])
        return first

    run(dir_sectors)
    minifat_start = run(minifat_sectors)
    mini_start = run(mini_sectors)
    fat += [FREE] * (fat_sectors * (SECTOR // 4) - len(fat))

    # Children of the root as a balanced search tree, every node black.
    order = sorted(range(len(names)), key=lambda i: entry_key(names[i]))
    left, right = {}, {}

    def build(lo, hi):
        if lo > hi:
            return NOSTREAM
        mid = (lo + hi) // 2
        node = order[mid] + 1
        left[node], right[node] = build(lo, mid - 1), build(mid + 1, hi)
        return node

    top = build(0, len(order) - 1)

    def entry(name, kind, l, r, child, clsid, start, size):
        raw = name.encode("utf-16le") + b"\0\0"
        return (
            raw.ljust(64, b"\0")
            + struct.pack("<HBBIII", len(raw), kind, 1, l, r, child)
            + clsid
            + b"\0" * 20
            + struct.pack("<III", start, size, 0)
        )

    directory = entry("Root Entry", 5, NOSTREAM, NOSTREAM, top, root_clsid, mini_start, len(ministream))
    for i, n in enumerate(names):
        node = i + 1
        directory += entry(n, 2, left[node], right[node], NOSTREAM, b"\0" * 16, starts[n], len(streams[n]))
    while len(directory) % SECTOR:
        directory += entry("", 0, NOSTREAM, NOSTREAM, NOSTREAM, b"\0" * 16, 0, 0)

    header = (
        bytes.fromhex("D0CF11E0A1B11AE1")
        + b"\0" * 16
        + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
        + b"\0" * 6
        + struct.pack("<IIIIIIIII", 0, fat_sectors, dir_start, 0, CUTOFF, minifat_start, minifat_sectors, END, 0)
        + struct.pack("<109I", *(list(range(fat_sectors)) + [FREE] * (109 - fat_sectors)))
    )
    minifat_bytes = struct.pack("<%dI" % len(minifat), *minifat)
    body = (
        struct.pack("<%dI" % len(fat), *fat)
        + directory
        + minifat_bytes.ljust(minifat_sectors * SECTOR, b"\xff")
        + ministream.ljust(mini_sectors * SECTOR, b"\0")
    )
    return header + body


# ---- the workbook stream (BIFF8) ----

BOF, EOF, DIMENSIONS, ROW = 0x0809, 0x000A, 0x0200, 0x0208
CELLS = {0x0201, 0x0203, 0x0204, 0x0205, 0x0206, 0x00BD, 0x00BE, 0x00FD, 0x027E, 0x04BC, 0x0221, 0x0236}
LABELSST, LABEL, NUMBER, SST = 0x00FD, 0x0204, 0x0203, 0x00FC


def records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, pos)
        yield kind, stream[pos + 4 : pos + 4 + length]
        pos += 4 + length


def record(kind, body):
    return struct.pack("<HH", kind, len(body)) + body


def shared_strings(stream):
    """The shared strings of the workbook globals, read as far as one SST record holds them."""
    for kind, body in records(stream):
        if kind == SST:
            total, unique = struct.unpack_from("<II", body, 0)
            pos, out = 8, []
            for _ in range(unique):
                count, flags = struct.unpack_from("<HB", body, pos)
                pos += 3
                runs = ext = 0
                if flags & 8:
                    runs = struct.unpack_from("<H", body, pos)[0]
                    pos += 2
                if flags & 4:
                    ext = struct.unpack_from("<I", body, pos)[0]
                    pos += 4
                if flags & 1:
                    out.append(body[pos : pos + 2 * count].decode("utf-16le"))
                    pos += 2 * count
                else:
                    out.append(body[pos : pos + count].decode("latin-1"))
                    pos += count
                pos += 4 * runs + ext
            return out
    return []


def label(row, col, xf, text):
    raw = text.encode("utf-16le")
    return record(LABEL, struct.pack("<HHHHB", row, col, xf, len(text), 1) + raw)


def number(row, col, xf, value):
    return record(NUMBER, struct.pack("<HHHd", row, col, xf, float(value)))


def with_example(stream, example):
    """The workbook stream with the sheet's rows below the headings replaced by `example`."""
    sst = shared_strings(stream)
    out, sheet, headings, xf, row_record = b"", False, {}, 0x0F, None
    substream, written = 0, False
    for kind, body in records(stream):
        if kind == BOF:
            substream += 1
            sheet = substream == 2  # the first worksheet follows the globals
        if sheet and kind in CELLS:
            row, col, cell_xf = struct.unpack_from("<HHH", body, 0)
            if row != 0:
                continue  # anything below the headings goes
            if kind == LABELSST:
                headings[sst[struct.unpack_from("<I", body, 6)[0]]] = col
                xf = cell_xf
        if sheet and kind == ROW:
            if struct.unpack_from("<H", body, 0)[0] != 0:
                continue
            row_record = body
        if sheet and kind == DIMENSIONS:
            first_row, _last, first_col, last_col = struct.unpack_from("<IIHH", body, 0)
            body = struct.pack("<IIHH", first_row, 2, first_col, last_col) + body[12:]
        out_record = record(kind, body)
        # The example row goes right after the last cell of the headings.
        if sheet and kind in CELLS and len(headings) == len(example) and headings:
            missing = set(example) - set(headings)
            if missing:
                raise SystemExit("headings missing: %s" % ", ".join(sorted(missing)))
            if row_record is not None:
                out_record += record(ROW, struct.pack("<H", 1) + row_record[2:])
            for heading, col in sorted(headings.items(), key=lambda h: h[1]):
                value = example[heading]
                out_record += label(1, col, xf, value) if isinstance(value, str) else number(1, col, xf, value)
            headings, written = {}, True
        if sheet and kind == EOF:
            sheet = False
        out += out_record
    if not written:
        raise SystemExit("the headings were not found")
    return out


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, example in EXAMPLES.items():
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            streams, clsid = read_compound(f.read())
        if "Workbook" not in streams:
            raise SystemExit("%s: no workbook stream" % name)
        if sum(1 for kind, _ in records(streams["Workbook"]) if kind == 0x0085) != 1:
            raise SystemExit("%s: one worksheet expected" % name)  # the others' offsets would move
        streams["Workbook"] = with_example(streams["Workbook"], example)
        with open(path, "wb") as f:
            f.write(write_compound(streams, clsid))
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
