"""What the module's classes over one C handle share: close() frees it
once, and so do the end of a with block and garbage collection."""


class Closing:
    """A class over `_handle`, which its `_free` (the C library's close
    function, as a staticmethod) frees."""

    def close(self):
        """Frees what the object holds in the C library; closing twice does nothing."""
        handle, self._handle = getattr(self, "_handle", None), None
        if handle is not None:
            self._free(handle)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()
