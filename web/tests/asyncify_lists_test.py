#!/usr/bin/env python3
"""The page's Asyncify remove-list: nothing that can be on the stack in a wait may be listed, or the
page breaks the first time that path suspends; and the list must be one binaryen can read."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import asyncify_lists  # noqa: E402

# A module the way wasm-dis prints emscripten's output: a wait import, fd_sync, an exception helper,
# a table, calls direct, indirect and through invoke_vi with a constant slot and with a computed one.
FIXTURE = r'''(module
 (type $i32_f64_=>_none (func (param i32 f64)))
 (type $i32_i32_=>_none (func (param i32 i32)))
 (type $i32_=>_none (func (param i32)))
 (import "env" "__asyncjs__fw_wait" (func $fw_wait (param f64)))
 (import "wasi_snapshot_preview1" "fd_sync" (func $__wasi_fd_sync (param i32) (result i32)))
 (import "env" "invoke_vi" (func $invoke_vi (param i32 i32)))
 (elem (i32.const 1) $Host::wait\28double\29 $draw\28int\2c\20int\29 $save\28int\29 $pure\28int\29 $operator<\28int\29)
 (func $Host::wait\28double\29 (param $0 i32) (param $1 f64)
  (call $fw_wait
   (local.get $1)
  )
 )
 (func $draw\28int\2c\20int\29 (param $0 i32) (param $1 i32)
 )
 (func $save\28int\29 (param $0 i32)
  (drop
   (call $__wasi_fd_sync
    (local.get $0)
   )
  )
 )
 (func $pure\28int\29 (param $0 i32)
 )
 (func $operator<\28int\29 (param $0 i32)
 )
 (func $waitsVirtually (param $0 i32)
  (call_indirect (type $i32_f64_=>_none)
   (local.get $0)
   (f64.const 1)
   (local.get $0)
  )
 )
 (func $drawsVirtually (param $0 i32)
  (call_indirect (type $i32_i32_=>_none)
   (local.get $0)
   (local.get $0)
   (local.get $0)
  )
 )
 (func $catchesSave (param $0 i32)
  (call $invoke_vi
   (i32.const 3)
   (local.get $0)
  )
 )
 (func $catchesPure (param $0 i32)
  (call $invoke_vi (i32.const 4) (local.get $0))
 )
 (func $catchesAnyOfItsType (param $0 i32)
  (call $invoke_vi
   (local.get $0)
   (local.get $0)
  )
 )
 (func $main (param $0 i32)
  (call $catchesSave
   (local.get $0)
  )
 )
 (func $legalfunc$invoke_j (param $0 i32)
 )
)
'''


class RemoveListTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.NamedTemporaryFile('w', suffix='.wat', delete=False) as wat:
            wat.write(FIXTURE)
        cls.removed, cls.suspending, cls.names = asyncify_lists.lists(wat.name)
        os.unlink(wat.name)

    def listed(self, name):
        return any(asyncify_lists.wildcard_match(entry, name) for entry in self.removed)

    def test_what_may_be_on_the_stack_in_a_wait(self):
        cases = {
            'Host::wait(double)': True,  # calls the wait
            'save(int)': True,  # fd_sync
            'waitsVirtually': True,  # an indirect call of the wait's type
            'catchesSave': True,  # invoke_vi of save's slot
            'catchesAnyOfItsType': True,  # invoke_vi of a computed slot: save has its type
            'main': True,
            'drawsVirtually': False,  # an indirect call of a type that no waiting function has
            'catchesPure': False,  # invoke_vi of pure's slot
            'draw(int, int)': False,
            'pure(int)': False,
            'operator<(int)': False,
        }
        for name, suspends in cases.items():
            with self.subTest(name=name):
                self.assertEqual(name in self.suspending, suspends)

    def test_the_list_leaves_out_every_function_that_may_suspend(self):
        for name in self.suspending:
            with self.subTest(name=name):
                self.assertFalse(self.listed(name))
        self.assertFalse(self.listed('legalfunc$invoke_j'), "binaryen's wrappers keep Asyncify's analysis")

    def test_the_others_are_listed_in_a_form_binaryen_reads(self):
        for name in ['drawsVirtually', 'catchesPure', 'draw(int, int)', 'pure(int)', 'operator<(int)']:
            with self.subTest(name=name):
                self.assertTrue(self.listed(name))
        for entry in self.removed:
            with self.subTest(entry=entry):
                # Emscripten reads these as other characters; binaryen splits at commas and rejoins
                # the parts until brackets balance.
                self.assertNotRegex(entry, r'[.,#?]')
                for opening, closing in ('()', '<>', '[]', '{}'):
                    self.assertEqual(entry.count(opening), entry.count(closing))
                self.assertLessEqual(entry.count('*'), asyncify_lists.MAX_STARS)

    def test_wildcards_match_as_binaryen_matches_them(self):
        cases = [
            ('fw::*', 'fw::Screen::box(int)', True),
            ('fw::*', 'std::fw::x', False),
            ('draw(int* int)', 'draw(int, int)', True),
            ('a*b*c', 'aXbYc', True),
            ('a*b*c', 'aXcYb', False),
            ('ab*ba', 'aba', False),  # the two ends may not overlap
            ('exact', 'exact', True),
            ('exact', 'exactly', False),
        ]
        for entry, name, matches in cases:
            with self.subTest(entry=entry, name=name):
                self.assertEqual(asyncify_lists.wildcard_match(entry, name), matches)


if __name__ == '__main__':
    unittest.main()
