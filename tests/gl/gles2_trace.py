#!/usr/bin/env python3
"""What a GL ES 2.0 driver would refuse in a recorded session.

    gles2_trace.py DUMP [--npot-offered] [INCLUDE_DIR]

DUMP is the text of `apitrace dump --color=never` of a session. Counts, and
fails on any: calls that GL ES 2.0 has not (3.0 ones by name), enums that only
3.0 has, texture uploads whose internal format is not the format, mipmap levels
of textures whose sides are not powers of two (unless the context offers
GL_OES_texture_npot: --npot-offered, as apitrace records no glGetString),
shaders in GLSL ES 3.00, and shaders that
glslangValidator does not take as GLSL ES 1.00. The window system's calls
(glX*, egl*) are left out.
"""
import os
import re
import subprocess
import sys
import tempfile

args = sys.argv[1:]
npot_offered = '--npot-offered' in args
args = [a for a in args if a != '--npot-offered']
dump_path = args[0]
include = args[1] if len(args) > 1 else '/usr/include'


def header(name):
    with open(os.path.join(include, name)) as f:
        text = f.read()
    calls = set(re.findall(r'GL_APIENTRY\s+(gl\w+)\s*\(', text))
    enums = set(re.findall(r'#define\s+(GL_[A-Z0-9_]+)\s+0x', text))
    return calls, enums


calls2, enums2 = header('GLES2/gl2.h')
calls2ext, enums2ext = header('GLES2/gl2ext.h')
calls3, enums3 = header('GLES3/gl3.h')
only3_calls = calls3 - calls2 - calls2ext
only3_enums = enums3 - enums2 - enums2ext

call_start = re.compile(r'^(\d+) (\w+)\(')
calls = []
with open(dump_path, errors='replace') as f:
    for line in f:
        m = call_start.match(line)
        if m:
            calls.append([m.group(2), line])
        elif calls:
            calls[-1][1] += line

found = {
    'calls GL ES 2.0 has not': {},
    'enums only GL ES 3.0 has': {},
    'uploads with an internal format other than the format': 0,
    'mipmap levels of textures whose sides are not powers of two': 0,
    'GLSL ES 3.00 shaders': 0,
    'shaders glslangValidator refuses as GLSL ES 1.00': 0,
}
npot_levels = 0
shader_type = {}
sources = []
bound_texture = 0
base_size = {}


def arg(text, name):
    m = re.search(r'\b' + name + r' = ([^,)]+)', text)
    return m.group(1).strip() if m else None


def pot(n):
    return n > 0 and n & (n - 1) == 0


for name, text in calls:
    if name.startswith('glX') or name.startswith('egl') or not name.startswith('gl'):
        continue
    if name not in calls2 and name not in calls2ext:
        found['calls GL ES 2.0 has not'][name] = found['calls GL ES 2.0 has not'].get(name, 0) + 1
    # Enums among the arguments, outside the strings.
    bare = re.sub(r'"(?:[^"\\]|\\.)*"', '""', text, flags=re.S)
    for token in re.findall(r'\bGL_[A-Z0-9_]+\b', bare):
        if token in only3_enums:
            d = found['enums only GL ES 3.0 has']
            d[token] = d.get(token, 0) + 1
    if name == 'glCreateShader':
        m = re.search(r'type = (\w+)\) = (\d+)', text)
        if m:
            shader_type[m.group(2)] = m.group(1)
    elif name == 'glShaderSource':
        m = re.search(r'string = [&{]?"(.*)"\}?, length = ', text, flags=re.S)
        if m:
            source = m.group(1).replace('\\"', '"').replace('\\\\', '\\')
            sources.append((shader_type.get(arg(text, 'shader'), ''), source))
    elif name == 'glBindTexture':
        if arg(text, 'target') == 'GL_TEXTURE_2D':
            bound_texture = arg(text, 'texture')
    elif name == 'glTexImage2D':
        level = int(arg(text, 'level'))
        width, height = int(arg(text, 'width')), int(arg(text, 'height'))
        if arg(text, 'internalformat') != arg(text, 'format'):
            found['uploads with an internal format other than the format'] += 1
        if level == 0:
            base_size[bound_texture] = (width, height)
        else:
            w, h = base_size.get(bound_texture, (width, height))
            if not (pot(w) and pot(h)):
                npot_levels += 1
if not npot_offered:
    found['mipmap levels of textures whose sides are not powers of two'] = npot_levels

validator = 'glslangValidator'
with tempfile.TemporaryDirectory() as work:
    for i, (kind, source) in enumerate(sources):
        if re.search(r'^\s*#\s*version\s+300\s+es', source, flags=re.M):
            found['GLSL ES 3.00 shaders'] += 1
        path = os.path.join(work, 'shader%d.%s' % (i, 'frag' if kind == 'GL_FRAGMENT_SHADER' else 'vert'))
        # A source without a version line is GLSL ES 1.00 already.
        with open(path, 'w') as f:
            f.write(source if source.lstrip().startswith('#version') else '#version 100\n' + source)
        first = source.lstrip().split('\n', 1)[0]
        result = subprocess.run([validator, path], capture_output=True, text=True)
        if result.returncode != 0 or (first.startswith('#version') and first.split()[1:] != ['100']):
            found['shaders glslangValidator refuses as GLSL ES 1.00'] += 1
            head = '\n'.join(source.strip().split('\n')[:3])
            print('--- refused shader %d (%s), starting:\n%s\n%s' % (i, kind, head, result.stdout.strip()))

gl_calls = sum(1 for name, _ in calls if name.startswith('gl') and not name.startswith('glX'))
print('%d GL calls, %d shaders, %d texture uploads' %
      (gl_calls, len(sources), sum(1 for name, _ in calls if name == 'glTexImage2D')))
if npot_offered:
    print('%6d mipmap levels of textures whose sides are not powers of two (GL_OES_texture_npot offered)'
          % npot_levels)
bad = 0
for what, value in found.items():
    count = sum(value.values()) if isinstance(value, dict) else value
    detail = ' (%s)' % ', '.join('%s x%d' % kv for kv in sorted(value.items())) if isinstance(value, dict) and value else ''
    print('%6d %s%s' % (count, what, detail))
    bad += count
sys.exit(1 if bad or not sources else 0)
