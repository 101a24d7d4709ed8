// Keeps the library non-empty while units are added.
