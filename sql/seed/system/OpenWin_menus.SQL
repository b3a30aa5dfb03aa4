/* 查詢: 個人功能表 (DRVSC 功能表內容, DRVSD 使用者功能表) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('DRVSC','V01','V','功能表','查詢:功能表代號',
'SELECT SC005,SC007 FROM ##DRVSC',
'WHERE SC001=:SC001',
'', '', '',
'SC005,SC007','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('DRVSC','V03','V','功能表(依程式)','查詢:功能表代號,執行檔',
'SELECT SC005,SC007 FROM ##DRVSC',
'WHERE SC001=:SC001 AND (SC003='''' OR SC003=:SC003)',
'', '', '',
'SC005,SC007','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('DRVSD','V01','V','使用者功能表','查詢:使用者,執行檔',
'SELECT SD005 AS SC005,SD006 AS SC006,SD004 AS SC004 FROM ##DRVSD',
'WHERE SD001=:SD001 AND SD002=:SD002',
'', '', '',
'SC005,SC006,SC004','PKG',1)
GO
