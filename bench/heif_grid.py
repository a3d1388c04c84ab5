#!/usr/bin/env python3
"""Builds a grid picture as phones write HEIC and AVIF: one coded tile, repeated over a grid of hidden tile
items, cropped to the grid's output size. The tile comes from a single-picture file that heif-enc wrote;
when that picture has alpha, the alpha is laid out in a grid of its own beside the colours, as libavif
writes it. With --nested, the picture is a grid of two grids side by side, each of tiles.

Usage: heif_grid.py [--nested] TILE_FILE WIDTHxHEIGHT OUTPUT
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


class Reader:
    def __init__(self, data, pos):
        self.data, self.pos = data, pos

    def number(self, size):
        value = int.from_bytes(self.data[self.pos:self.pos + size], 'big') if size else 0
        self.pos += size
        return value


def read_items(data):
    """Each item's type, properties (whole boxes) and coded bytes; the primary item; the alpha item or None."""
    meta, meta_end = find(data, b'meta')
    meta += 4  # version and flags
    pitm, _ = find(data, b'pitm', meta, meta_end)
    primary = struct.unpack('>H', data[pitm + 4:pitm + 6])[0]
    items = {}

    iinf, iinf_end = find(data, b'iinf', meta, meta_end)
    for kind, infe, _ in children(data, iinf + 6, iinf_end):
        if kind == b'infe':
            item = struct.unpack('>H', data[infe + 4:infe + 6])[0]
            items[item] = {'type': data[infe + 8:infe + 12], 'properties': [], 'coded': b''}

    iloc, _ = find(data, b'iloc', meta, meta_end)
    version = data[iloc]
    offset_size, length_size = data[iloc + 4] >> 4, data[iloc + 4] & 15
    base_size = data[iloc + 5] >> 4
    index_size = data[iloc + 5] & 15 if version in (1, 2) else 0
    reader = Reader(data, iloc + 6)
    for _ in range(reader.number(4 if version == 2 else 2)):
        item = reader.number(4 if version == 2 else 2)
        if version in (1, 2):
            reader.number(2)  # construction method: heif-enc writes file offsets
        reader.number(2)  # data reference index
        base = reader.number(base_size)
        for _ in range(reader.number(2)):
            reader.number(index_size)
            offset, length = reader.number(offset_size), reader.number(length_size)
            items[item]['coded'] += data[base + offset:base + offset + length]

    iprp, iprp_end = find(data, b'iprp', meta, meta_end)
    ipco, ipco_end = find(data, b'ipco', iprp, iprp_end)
    properties = [data[payload - 8:box_end] for _, payload, box_end in children(data, ipco, ipco_end)]
    ipma, _ = find(data, b'ipma', iprp, iprp_end)
    ipma_version, wide = data[ipma], data[ipma + 3] & 1
    reader = Reader(data, ipma + 4)
    for _ in range(reader.number(4)):
        item = reader.number(2 if ipma_version == 0 else 4)
        for _ in range(reader.number(1)):
            index = reader.number(2 if wide else 1) & (0x7FFF if wide else 0x7F)
            items[item]['properties'].append(properties[index - 1])

    alpha = None
    iref = [(kind, payload, end) for kind, payload, end in children(data, meta, meta_end) if kind == b'iref']
    for kind, reference, _ in children(data, iref[0][1] + 4, iref[0][2]) if iref else ():
        if kind == b'auxl':
            alpha = struct.unpack('>H', data[reference:reference + 2])[0]
    return items, primary, alpha


def tile_layer(item):
    """What a grid needs of a coded tile: its type, its properties but its size, its size and its data."""
    size = [p for p in item['properties'] if p[4:8] == b'ispe'][0]
    width, height = struct.unpack('>II', size[12:20])
    return {'type': item['type'], 'properties': [p for p in item['properties'] if p[4:8] != b'ispe'],
            'auxC': [p for p in item['properties'] if p[4:8] == b'auxC'], 'coded': item['coded'],
            'width': width, 'height': height}


def grid_file(colour, alpha, width, height, nested):
    brand = b'avif' if colour['type'] == b'av01' else b'heic'
    ftyp = box(b'ftyp', brand + struct.pack('>I', 0) + b'mif1' + brand)
    infe, refs, associations, locations = [], [], [], []
    ipco = []

    def prop(payload):
        if payload not in ipco:
            ipco.append(payload)
        return ipco.index(payload) + 1

    def ispe(w, h):
        return prop(full_box(b'ispe', 0, 0, struct.pack('>II', w, h)))

    def new_item(kind, properties, data, hidden=False):
        item = len(infe) + 1
        infe.append(full_box(b'infe', 2, 1 if hidden else 0, struct.pack('>HH', item, 0) + kind + b'\0'))
        associations.append(struct.pack('>HB', item, len(properties)) + bytes(0x80 | p for p in properties))
        locations.append((item, data))
        return item

    def grid(layer, w, h, hidden, extra):
        columns, rows = -(-w // layer['width']), -(-h // layer['height'])
        tile_properties = [prop(p) for p in layer['properties']] + [ispe(layer['width'], layer['height'])]
        tiles = [new_item(layer['type'], tile_properties, layer['coded'], True) for _ in range(columns * rows)]
        grid_data = struct.pack('>BBBBHH', 0, 0, rows - 1, columns - 1, w, h)
        item = new_item(b'grid', [ispe(w, h)] + extra, grid_data, hidden)
        refs.append(box(b'dimg', struct.pack('>HH', item, len(tiles)) + b''.join(struct.pack('>H', t) for t in tiles)))
        return item

    def picture(layer, hidden, extra):
        if not nested:
            return grid(layer, width, height, hidden, extra)
        half = width // 2
        inner = [grid(layer, half, height, True, []) for _ in range(2)]
        grid_data = struct.pack('>BBBBHH', 0, 0, 0, 1, width, height)
        item = new_item(b'grid', [ispe(width, height)] + extra, grid_data, hidden)
        refs.append(box(b'dimg', struct.pack('>HH', item, 2) + b''.join(struct.pack('>H', i) for i in inner)))
        return item

    primary = picture(colour, False, [])
    if alpha:
        alpha_item = picture(alpha, True, [prop(p) for p in alpha['auxC']])
        refs.append(box(b'auxl', struct.pack('>HHH', alpha_item, 1, primary)))

    iinf = full_box(b'iinf', 0, 0, struct.pack('>H', len(infe)) + b''.join(infe))
    iref = full_box(b'iref', 0, 0, b''.join(refs))
    ipma = full_box(b'ipma', 0, 0, struct.pack('>I', len(associations)) + b''.join(associations))
    iprp = box(b'iprp', box(b'ipco', b''.join(ipco)) + ipma)

    # Every item's data once in the mdat: the tiles of a layer share one copy.
    payloads = []
    for _, data in locations:
        if data not in payloads:
            payloads.append(data)

    def meta_with(data_start):
        offsets, at = {}, data_start
        for data in payloads:
            offsets[data] = at
            at += len(data)
        iloc = full_box(b'iloc', 0, 0, bytes([0x44, 0x00]) + struct.pack('>H', len(locations)) +
                        b''.join(struct.pack('>HHHII', item, 0, 1, offsets[data], len(data))
                                 for item, data in locations))
        return full_box(b'meta', 0, 0, full_box(b'hdlr', 0, 0, b'\0' * 4 + b'pict' + b'\0' * 13) +
                        full_box(b'pitm', 0, 0, struct.pack('>H', primary)) + iinf + iref + iprp + iloc)

    start = len(ftyp) + len(meta_with(0)) + 8
    return ftyp + meta_with(start) + box(b'mdat', b''.join(payloads))


def main():
    arguments = sys.argv[1:]
    nested = arguments[0] == '--nested'
    tile_path, size, output = arguments[1:4] if nested else arguments[0:3]
    width, height = map(int, size.split('x'))
    items, primary, alpha = read_items(open(tile_path, 'rb').read())
    colour = tile_layer(items[primary])
    alpha_layer = tile_layer(items[alpha]) if alpha else None
    open(output, 'wb').write(grid_file(colour, alpha_layer, width, height, nested))


if __name__ == '__main__':
    main()
