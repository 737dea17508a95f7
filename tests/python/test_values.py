"""Python values to the runtime's and back, by value and by reference, and
the errors of bad calls as halmoret.Error with the runtime's number."""

import ctypes
import gc
import os
import unittest

import halmoret
import support


class ValuesTest(support.KeyboardTest):
    def setUp(self):
        self.values = halmoret.create_object("PyTest.Values")
        self.addCleanup(self.assert_no_object_left)
        self.addCleanup(self.values.release)

    def assert_no_object_left(self):
        gc.collect()
        module = ctypes.CDLL(os.environ["HALMORET_VALUES_MODULE"])  # the one the runtime loaded
        self.assertEqual(module.halmoret_can_unload_now(), 1, "an object of PyTest.Values outlived its references")

    def test_values_return_as_given(self):
        rows = [
            ("I2", 7, 7),
            ("I2", -32768, -32768),
            ("I2", True, -1),  # a 16-bit Boolean's true
            ("I4", 0x7FFFFFFF, 0x7FFFFFFF),
            ("I4", -(1 << 31), -(1 << 31)),
            ("Bool", True, True),
            ("Bool", False, False),
            ("Bool", 5, True),
            ("Str", "όλοι μόνος πάντα άγγελος", "όλοι μόνος πάντα άγγελος"),
            ("Str", "", ""),
            ("Str", 12, "12"),
            ("Str", True, "True"),
            ("Str", None, ""),  # None is the empty value
        ]
        for member, given, expected in rows:
            with self.subTest(member=member, given=given):
                got = self.values.invoke(member, given)
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))
        self.assertIsNone(self.values.Nothing())

    def test_an_object_goes_and_comes_back_as_a_reference_of_its_own(self):
        back = self.values.Obj(self.values)
        self.assertIsNot(back, self.values)
        back.release()
        self.assertEqual(self.values.I2(3), 3)  # the first reference still holds it

    def test_references_take_what_the_callee_wrote(self):
        refs = [halmoret.Ref(41, halmoret.I2), halmoret.Ref(-21), halmoret.Ref(True), halmoret.Ref("άγγελος"),
                halmoret.Ref(type=halmoret.OBJECT)]
        self.assertIsNone(self.values.Change(*refs))
        self.assertEqual([ref.value for ref in refs[:4]], [42, -42, False, "άγγελος!"])
        with refs[4].value as written:
            self.assertEqual(written.Str("via the written reference"), "via the written reference")

    def test_a_reference_keeps_a_change_made_before_a_failure(self):
        text = halmoret.Ref("before")
        with self.assertRaises(halmoret.Error) as raised:
            self.values.ChangeThenFail(text)
        self.assertEqual((raised.exception.number, raised.exception.text),
                         (440, "ChangeThenFail fails after the change"))
        self.assertEqual(text.value, "before!")

    def test_errors_carry_the_number_and_text(self):
        released = halmoret.create_object("PyTest.Values")
        released.release()
        rows = [
            ("unknown ProgID", lambda: halmoret.create_object("Halmoret.Nothing"), 429, "Halmoret.Nothing"),
            ("unknown member", lambda: self.values.Nope(), 438,
             "Object doesn't support this property or method: Nope"),
            ("unknown interface", lambda: self.values.invoke("I2", 1, interface="_Nope"), 430, "_Nope"),
            ("member of another interface", lambda: self.values.invoke("Nope", interface="_Values"), 438,
             "_Values.Nope"),
            ("wrong argument count", lambda: self.values.I2(1, 2), 450, "Wrong number of arguments"),
            ("no argument", lambda: self.values.I2(), 450, "takes 1, given 0"),
            ("string for a number", lambda: self.values.I2("x"), 13, "Type mismatch"),
            ("object for a string", lambda: self.values.Str(self.values), 13, "cannot convert obj to s"),
            ("too big for 16 bits", lambda: self.values.I2(70000), 6, "70000 does not fit a 16-bit integer"),
            ("too big for 32 bits", lambda: self.values.I4(1 << 31), 6, "does not fit a 32-bit integer"),
            ("a float", lambda: self.values.I4(1.5), 13, "argument 1 of I4 is a float"),
            ("bytes", lambda: self.values.Str(b"x"), 13, "argument 1 of Str is a bytes"),
            ("a NUL in a string", lambda: self.values.Str("a\0b"), 5, "holds a NUL"),
            ("a lone surrogate", lambda: self.values.Str("\udc80"), 5, "not valid Unicode"),
            ("a reference of another type", lambda: self.values.Change(
                halmoret.Ref(1), halmoret.Ref(1), halmoret.Ref(True), halmoret.Ref(""), halmoret.Ref(type=halmoret.OBJECT)),
             13, "passed by reference as i4, expects i2"),
            ("a reference too big", lambda: self.values.Change(halmoret.Ref(1 << 20, halmoret.I2)), 6, "16-bit"),
            ("a bool for a 16-bit reference", lambda: self.values.Change(halmoret.Ref(True, halmoret.I2)), 13,
             "argument 1 of Change is a bool, not an int"),
            ("a bool for a 32-bit reference", lambda: self.values.Change(halmoret.Ref(1), halmoret.Ref(False, halmoret.I4)),
             13, "argument 2 of Change is a bool, not an int"),
            ("a released object", lambda: released.I2(1), 91, "Object variable not set"),
            ("a released argument", lambda: self.values.Obj(released), 91, "Object variable not set"),
        ]
        for name, call, number, text in rows:
            with self.subTest(name):
                with self.assertRaises(halmoret.Error) as raised:
                    call()
                self.assertEqual(raised.exception.number, number, raised.exception)
                self.assertIn(text, raised.exception.text)
                self.assertEqual(str(raised.exception), f"error {number}: {raised.exception.text}")

    def test_members_reached_by_attribute_and_by_interface(self):
        self.assertEqual(self.values.invoke("Str", "a", interface="_Values"), "a")
        self.assertEqual(self.values.invoke("Str", "a", interface="{F0000000-0000-4000-8000-0000000000A1}"), "a")
        with self.assertRaises(AttributeError):
            self.values._private


if __name__ == "__main__":
    unittest.main()
