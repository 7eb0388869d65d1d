// The precompiled Qt headers the tests share are built with this file's target.
