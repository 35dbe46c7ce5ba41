#!/usr/bin/python3
# A screen reader's ears on the accessibility bus (AT-SPI): registered for the events Orca speaks
# by, it prints one line for each, as the bus delivers it, with what Orca would read of the object
# at that moment:
#   focus <TAB> role <TAB> name <TAB> label <TAB> value <TAB> row header <TAB> column header
#   name <TAB> role <TAB> new name <TAB> focused (1/0)
#   activate <TAB> role <TAB> name
# The label is what the object says labels it (Orca reads it in place of the name); the value is
# a combo box's as Orca finds it (its selected item, else its text). "ready" is printed once the
# listener is registered. Run by the tests of tests/tarvix/windowmanager on a bus of their own.
import sys

import pyatspi


def clean(text):
    return (text or '').replace('\t', ' ').replace('\n', ' ')


def label_of(obj):
    try:
        for rel in obj.getRelationSet():
            if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY and rel.getNTargets() > 0:
                return rel.getTarget(0).name
    except Exception:
        pass
    return ''


def selected_children(obj):
    try:
        sel = obj.querySelection()
        return [sel.getSelectedChild(i) for i in range(sel.nSelectedChildren)]
    except Exception:
        return []


def text_of(obj):
    try:
        t = obj.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return ''


def value_of(obj):
    if obj.getRole() != pyatspi.ROLE_COMBO_BOX:
        return ''
    if obj.childCount == 0:
        return text_of(obj)
    chosen = selected_children(obj) or selected_children(obj[0])
    if len(chosen) == 1:
        return chosen[0].name or text_of(chosen[0])
    return text_of(obj)


def headers_of(obj):
    row = col = ''
    try:
        cell = obj.queryTableCell()
        rows = cell.get_row_header_cells() if hasattr(cell, 'get_row_header_cells') else cell.getRowHeaderCells()
        cols = cell.get_column_header_cells() if hasattr(cell, 'get_column_header_cells') else cell.getColumnHeaderCells()
        row = rows[0].name if rows else ''
        col = cols[0].name if cols else ''
    except Exception:
        try:
            table = obj.parent.queryTable()
            index = obj.getIndexInParent()
            r, c = table.getRowAtIndex(index), table.getColumnAtIndex(index)
            rh, ch = table.getRowHeader(r), table.getColumnHeader(c)
            row = rh.name if rh else ''
            col = ch.name if ch else ''
        except Exception:
            pass
    return row, col


def say(*fields):
    sys.stdout.write('\t'.join(clean(str(f)) for f in fields) + '\n')
    sys.stdout.flush()


def heard(event):
    obj = event.source
    try:
        role = obj.getRoleName()
        if event.type.startswith('object:state-changed:focused') or event.type.startswith('focus:'):
            if event.type.startswith('object:state-changed:focused') and not event.detail1:
                return
            row, col = headers_of(obj) if obj.getRole() == pyatspi.ROLE_TABLE_CELL else ('', '')
            say('focus', role, obj.name, label_of(obj), value_of(obj), row, col)
        elif event.type.startswith('object:property-change:accessible-name'):
            focused = obj.getState().contains(pyatspi.STATE_FOCUSED)
            say('name', role, event.any_data if isinstance(event.any_data, str) else obj.name, 1 if focused else 0)
        elif event.type.startswith('window:activate'):
            say('activate', role, obj.name)
    except Exception as error:
        say('error', event.type, error)


pyatspi.Registry.registerEventListener(heard, 'object:state-changed:focused', 'focus:',
                                       'object:property-change:accessible-name', 'window:activate')
say('ready')
pyatspi.Registry.start()
