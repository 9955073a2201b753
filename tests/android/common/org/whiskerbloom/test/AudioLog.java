package org.whiskerbloom.test;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

// What reached the stand-in host's player, one line per call, and every path
// it was given (to check they are files of the asset folder).
public final class AudioLog {
    private AudioLog() {}

    private static final List<String> calls = new ArrayList<>();
    private static final List<String> paths = new ArrayList<>();

    public static synchronized void add(String call) { calls.add(call); }

    public static synchronized String path(String path) {
        paths.add(path);
        int slash = path.lastIndexOf('/');
        return path.substring(slash + 1);
    }

    public static synchronized List<String> calls() { return Collections.unmodifiableList(new ArrayList<>(calls)); }

    public static synchronized List<String> since(int start) { return new ArrayList<>(calls.subList(start, calls.size())); }

    public static synchronized List<String> paths() { return Collections.unmodifiableList(new ArrayList<>(paths)); }

    public static synchronized int size() { return calls.size(); }
}
