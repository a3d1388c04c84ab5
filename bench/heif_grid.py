#!/usr/bin/env python3
"""Builds a grid picture as phones write HEIC and AVIF: one coded tile, repeated over a grid of hidden tile
items, cropped to the grid's output size. The tile comes from a single-picture file that heif-enc wrote.

Usage: heif_grid.py TILE_FILE WIDTHxHEIGHT OUTPUT
"""
import struct
import sys


def box(kind, payload):
    return struct.pack('>I', 8 + len(payload)) + kind + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack('>I', (version << 24) | flags) + payload)


def children(data, start=0, end=None):
    """Yields (kind, payload offset, payload end) of the boxes in data[start:end]."""
    end = len(data) if end is None else end
    while start + 8 <= end:
        size, kind = struct.unpack('>I4s', data[start:start + 8])
        header = 8
        if size == 1:
            size = struct.unpack('>Q', data[start + 8:start + 16])[0]
            header = 16
        elif size == 0:
            size = end - start
        yield kind, start + header, start + size
        start += size


def find(data, kind, start=0, end=None):
    for k, payload, box_end in children(data, start, end):
        if k == kind:
            return payload, box_end
    raise SystemExit(f'no {kind.decode()} box in the tile file')


def read_tile(data):
    """The primary item's codec configuration box (hvcC or av1C), its item type and its coded bytes."""
    meta, meta_end = find(data, b'meta')
    meta += 4  # version and flags
    pitm, _ = find(data, b'pitm', meta, meta_end)
    primary = struct.unpack('>H', data[pitm + 4:pitm + 6])[0]

    iinf, iinf_end = find(data, b'iinf', meta, meta_end)
    item_type = None
    for kind, infe, _ in children(data, iinf + 6, iinf_end):
        if kind == b'infe' and struct.unpack('>H', data[infe + 4:infe + 6])[0] == primary:
            item_type = data[infe + 8:infe + 12]

    iloc, _ = find(data, b'iloc', meta, meta_end)
    version = data[iloc]
    sizes = data[iloc + 4]
    offset_size, length_size = sizes >> 4, sizes & 15
    base_size = data[iloc + 5] >> 4
    index_size = data[iloc + 5] & 15 if version in (1, 2) else 0
    pos = iloc + 6
    count_format = '>I' if version == 2 else '>H'
    count = struct.unpack(count_format, data[pos:pos + struct.calcsize(count_format)])[0]
    pos += struct.calcsize(count_format)

    def number(size):
        nonlocal pos
        value = int.from_bytes(data[pos:pos + size], 'big') if size else 0
        pos += size
        return value

    coded = None
    for _ in range(count):
        item = number(4 if version == 2 else 2)
        if version in (1, 2):
            number(2)  # construction method: heif-enc writes file offsets
        number(2)  # data reference index
        base = number(base_size)
        extents = number(2)
        parts = []
        for _ in range(extents):
            number(index_size)
            offset = number(offset_size)
            length = number(length_size)
            parts.append(data[base + offset:base + offset + length])
        if item == primary:
            coded = b''.join(parts)

    ipco, ipco_end = find(data, b'ipco', *find(data, b'iprp', meta, meta_end))
    config_kind = b'hvcC' if item_type == b'hvc1' else b'av1C'
    config = None
    for kind, payload, box_end in children(data, ipco, ipco_end):
        if kind == config_kind:
            config = data[payload - 8:box_end]
    if coded is None or config is None:
        raise SystemExit('the tile file has no coded primary picture')
    return item_type, config, coded


def tile_size(data):
    meta, meta_end = find(data, b'meta')
    ipco, ipco_end = find(data, b'ipco', *find(data, b'iprp', meta + 4, meta_end))
    ispe, _ = find(data, b"ispe", ipco, ipco_end)
    return struct.unpack('>II', data[ispe + 4:ispe + 12])


def grid_file(item_type, config, coded, tile_width, tile_height, width, height):
    columns = -(-width // tile_width)
    rows = -(-height // tile_height)
    tiles = list(range(2, 2 + columns * rows))
    brand = b'avif' if item_type == b'av01' else b'heic'
    ftyp = box(b'ftyp', brand + struct.pack('>I', 0) + b'mif1' + brand)

    infe = [full_box(b'infe', 2, 0, struct.pack('>HH', 1, 0) + b'grid' + b'\0')]
    infe += [full_box(b'infe', 2, 1, struct.pack('>HH', t, 0) + item_type + b'\0') for t in tiles]
    iinf = full_box(b'iinf', 0, 0, struct.pack('>H', len(infe)) + b''.join(infe))
    iref = full_box(b'iref', 0, 0, box(b'dimg', struct.pack('>HH', 1, len(tiles)) +
                                       b''.join(struct.pack('>H', t) for t in tiles)))
    ipco = box(b'ipco', config + full_box(b'ispe', 0, 0, struct.pack('>II', tile_width, tile_height)) +
               full_box(b'ispe', 0, 0, struct.pack('>II', width, height)))
    associations = struct.pack('>HB', 1, 1) + bytes([3])
    associations += b''.join(struct.pack('>HB', t, 2) + bytes([0x81, 2]) for t in tiles)
    ipma = full_box(b'ipma', 0, 0, struct.pack('>I', 1 + len(tiles)) + associations)
    iprp = box(b'iprp', ipco + ipma)
    grid_data = struct.pack('>BBBBHH', 0, 0, rows - 1, columns - 1, width, height)

    def meta_with(data_start):
        # Every tile points at the one coded tile, after the grid's own description.
        locations = [(1, data_start, len(grid_data))] + [(t, data_start + len(grid_data), len(coded)) for t in tiles]
        iloc = full_box(b'iloc', 0, 0, bytes([0x44, 0x00]) + struct.pack('>H', len(locations)) +
                        b''.join(struct.pack('>HHHII', item, 0, 1, offset, length)
                                 for item, offset, length in locations))
        return full_box(b'meta', 0, 0, full_box(b'hdlr', 0, 0, b'\0' * 4 + b'pict' + b'\0' * 13) +
                        full_box(b'pitm', 0, 0, struct.pack('>H', 1)) + iinf + iref + iprp + iloc)

    start = len(ftyp) + len(meta_with(0)) + 8
    return ftyp + meta_with(start) + box(b'mdat', grid_data + coded)


def main():
    tile_path, size, output = sys.argv[1:4]
    width, height = map(int, size.split('x'))
    data = open(tile_path, 'rb').read()
    item_type, config, coded = read_tile(data)
    tile_width, tile_height = tile_size(data)
    open(output, 'wb').write(grid_file(item_type, config, coded, tile_width, tile_height, width, height))


if __name__ == '__main__':
    main()
