-- Tables of the back-office database on Microsoft SQL Server.
--
-- In production these tables belong to the host product and already exist; the library only
-- reads and writes rows. This script sets up a test server with the same tables, for instance:
--     sqlcmd -S <server> -d <database> -i schema_sqlserver.sql
--
-- All texts are GBK (code page 936): the text columns use the collation Chinese_PRC_CI_AS,
-- which stores them in that code page and compares without regard to case. CHAR(n) widths
-- count bytes there, so a Chinese character takes two.
--
-- goods.indate and goods.IsPosted are not columns of the host product's goods table; the demo
-- query items filter on them, so a test server gets them too.

CREATE TABLE shelf (
    ShelfCode   CHAR(50)  COLLATE Chinese_PRC_CI_AS NOT NULL,
    ShelfName   CHAR(50)  COLLATE Chinese_PRC_CI_AS NULL,
    ShelfType   CHAR(50)  COLLATE Chinese_PRC_CI_AS NULL,
    ShelfSpecs  CHAR(50)  COLLATE Chinese_PRC_CI_AS NULL,
    GrpNo       CHAR(6)   COLLATE Chinese_PRC_CI_AS NULL,
    FzPep       CHAR(12)  COLLATE Chinese_PRC_CI_AS NULL,
    Remark      CHAR(100) COLLATE Chinese_PRC_CI_AS NULL,
    CONSTRAINT PK_shelf PRIMARY KEY (ShelfCode)
);
GO

CREATE TABLE shelfspdz (
    ShelfCode   CHAR(50)  COLLATE Chinese_PRC_CI_AS NOT NULL,
    InCode      CHAR(13)  COLLATE Chinese_PRC_CI_AS NOT NULL,
    Qty         DECIMAL(19,4) NULL,
    CONSTRAINT PK_shelfspdz PRIMARY KEY (ShelfCode, InCode)
);
GO

CREATE INDEX IX_shelfspdz_incode ON shelfspdz (InCode);
GO

CREATE TABLE goods (
    incode      CHAR(13)  COLLATE Chinese_PRC_CI_AS NOT NULL,
    barcode     CHAR(30)  COLLATE Chinese_PRC_CI_AS NULL,
    fname       CHAR(30)  COLLATE Chinese_PRC_CI_AS NULL,
    specs       CHAR(12)  COLLATE Chinese_PRC_CI_AS NULL,
    snprc       DECIMAL(12,2) NULL,
    indate      DATE NULL,
    IsPosted    CHAR(1)   COLLATE Chinese_PRC_CI_AS NOT NULL CONSTRAINT DF_goods_IsPosted DEFAULT '0',
    CONSTRAINT PK_goods PRIMARY KEY (incode)
);
GO

CREATE INDEX IX_goods_barcode ON goods (barcode);
GO

CREATE TABLE dept (
    code        CHAR(6)   COLLATE Chinese_PRC_CI_AS NOT NULL,
    describ     CHAR(30)  COLLATE Chinese_PRC_CI_AS NULL,
    dtype       CHAR(1)   COLLATE Chinese_PRC_CI_AS NULL,
    CONSTRAINT PK_dept PRIMARY KEY (code)
);
GO

CREATE TABLE muser (
    username    CHAR(10)  COLLATE Chinese_PRC_CI_AS NOT NULL,
    userscrip   CHAR(20)  COLLATE Chinese_PRC_CI_AS NULL,
    CONSTRAINT PK_muser PRIMARY KEY (username)
);
GO

CREATE TABLE Important (
    shopno        CHAR(10)  COLLATE Chinese_PRC_CI_AS NULL,
    p1            CHAR(50)  COLLATE Chinese_PRC_CI_AS NULL,
    p2            INT NULL,
    SPFlag        CHAR(1)   COLLATE Chinese_PRC_CI_AS NULL,
    PLFlag        CHAR(1)   COLLATE Chinese_PRC_CI_AS NULL,
    DHFlag        CHAR(1)   COLLATE Chinese_PRC_CI_AS NULL,
    LogSaveMonth  INT NULL,
    ShopMode      CHAR(1)   COLLATE Chinese_PRC_CI_AS NULL,
    DJNum         INT NULL,
    CheckBarCode  CHAR(1)   COLLATE Chinese_PRC_CI_AS NULL,
    IsLxKc        CHAR(1)   COLLATE Chinese_PRC_CI_AS NULL,
    PrintRpt      INT NULL,
    PrtRptMode    INT NULL,
    Iprecision    INT NULL,
    Rprecision    INT NULL,
    Mprecision    INT NULL,
    Nprecision    INT NULL,
    SysType       CHAR(1)   COLLATE Chinese_PRC_CI_AS NULL
);
GO

CREATE TABLE querycs (
    Item        VARCHAR(20)  COLLATE Chinese_PRC_CI_AS NOT NULL,
    ItemIndex   INT NOT NULL,
    ItemName    VARCHAR(30)  COLLATE Chinese_PRC_CI_AS NULL,
    FieldName   VARCHAR(100) COLLATE Chinese_PRC_CI_AS NULL,
    Fieldtype   CHAR(1)      COLLATE Chinese_PRC_CI_AS NULL,
    Expr1       VARCHAR(255) COLLATE Chinese_PRC_CI_AS NULL,
    Expr2       VARCHAR(255) COLLATE Chinese_PRC_CI_AS NULL,
    Expr3       VARCHAR(255) COLLATE Chinese_PRC_CI_AS NULL,
    Mark        CHAR(1)      COLLATE Chinese_PRC_CI_AS NULL,
    DefValue    VARCHAR(255) COLLATE Chinese_PRC_CI_AS NULL,
    CONSTRAINT PK_querycs PRIMARY KEY (Item, ItemIndex)
);
GO

-- Saved searches of the query-condition dialog, per user (UserCode, the host's user code)
-- and screen (Item, as in querycs): the search as JSON text under its name; the one run last
-- under the empty name. A database made before the table existed takes it with this
-- statement; without it the dialog offers no saved searches.
CREATE TABLE querysave (
    UserCode    VARCHAR(20)   COLLATE Chinese_PRC_CI_AS NOT NULL,
    Item        VARCHAR(20)   COLLATE Chinese_PRC_CI_AS NOT NULL,
    SaveName    VARCHAR(50)   COLLATE Chinese_PRC_CI_AS NOT NULL,
    SaveText    NVARCHAR(MAX) NOT NULL,
    CONSTRAINT PK_querysave PRIMARY KEY (UserCode, Item, SaveName)
);
GO

-- The designed template is JSON text, null until the template is designed. A database made
-- before the column existed takes it with:
--   ALTER TABLE xtprnreport ADD RptTemplate NVARCHAR(MAX) NULL;
CREATE TABLE xtprnreport (
    RptName     VARCHAR(50)  COLLATE Chinese_PRC_CI_AS NOT NULL,
    RptTemplate NVARCHAR(MAX) NULL,
    CONSTRAINT PK_xtprnreport PRIMARY KEY (RptName)
);
GO
