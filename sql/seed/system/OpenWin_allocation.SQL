/* 檢查: 發票字軌重複 (TAXKI01) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('#TAXWA','001','V','發票字軌重複','檢查:年月,字軌,進銷項',
'SELECT WA001,WA002,WA003 FROM TAXWA'+CHAR(13)+'/*WHERE*/ ',
'WHERE WA001=:WA001 AND WA002=:WA002 AND WA003=:WA003',
'WA002,字軌',
'',
'',
'WA002','PKG',1)
GO
/* 檢查: 每月發票鍵值 (TAXPI02) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMB','V01','V','每月發票鍵值檢查','檢查:申報公司,起始年月,發票聯數,使用順序碼',
'SELECT MB001,MB002,MB004,MB005 FROM TAXMB'+CHAR(13)+'/*WHERE*/ ',
'WHERE MB001=:MB001 AND MB002=:MB002 AND MB004=:MB004 AND MB005=:MB005',
'MB005,使用順序碼',
'',
'',
'MB005','PKG',1)
GO
/* 檢查: 每月發票號碼重疊 (TAXPI02): 同聯數、月份重疊的其他列, 號碼區間重疊 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMB','V04','V','每月發票號碼重疊','檢查:申報公司,起始年月,發票聯數,使用順序碼,起始編號,截止編號',
'SELECT MB001,MB002,MB004,MB005,MB006,MB007 FROM TAXMB,'+CHAR(13)+' (SELECT :MB001 AS K1,:MB002 AS K2,:MB004 AS K4,:MB005 AS K5,:MB006 AS K6,:MB007 AS K7) K'+CHAR(13)+'/*WHERE*/ ',
'WHERE NOT (MB001=K1 AND MB002=K2 AND MB004=K4 AND MB005=K5) AND MB004=K4 AND MB002<=K2'+CHAR(13)+' AND (MB003>=K2 OR ISNULL(MB003,'''')='''') AND MB006<=K7 AND MB007>=K6',
'MB001,申報公司'+CHAR(13)+'MB005,使用順序碼',
'',
'',
'MB001,MB005','PKG',1)
GO
/* 檢查: 總公司配號鍵值 (TAXPI81) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXWE','V01','V','總公司配號鍵值檢查','檢查:總公司統一編號,發票類別,發票期別,發票字軌',
'SELECT WE001,WE003,WE004,WE005,WE006,WE007 FROM TAXWE'+CHAR(13)+'/*WHERE*/ ',
'WHERE WE001=:WE001 AND WE003=:WE003 AND WE004=:WE004 AND WE005=:WE005',
'WE005,發票字軌',
'',
'',
'WE006,WE007','PKG',1)
GO
/* 檢查: 分支機構最大序號 (TAXPI89) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXWF','V02','V','分支機構最大序號','檢查:總公司,分支機構,發票類別,期別,字軌,使用順序碼,回傳最大序號',
'SELECT MAX(WF006) AS WF006 FROM TAXWF'+CHAR(13)+'/*WHERE*/ ',
'WHERE WF001=:WF001 AND WF002=:WF002 AND WF003=:WF003 AND WF004=:WF004 AND WF005=:WF005 AND WF016=:WF016 GROUP BY WF001,WF002,WF003,WF004,WF005,WF016',
'WF006,序號',
'',
'',
'WF006','PKG',1)
GO
/* 檢查: 申報單位統一編號 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMA','V80','V','申報單位統編檢查','檢查:統一編號,回傳營業人名稱',
'SELECT MA003,MA005,MA001 FROM TAXMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA003=:MA003',
'MA003,統一編號'+CHAR(13)+'MA005,營業人名稱',
'',
'',
'MA005','PKG',1)
GO
/* 檢查: 門市代號 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('POSMC','V01','V','門市檢查','檢查:門市代號,回傳門市名稱',
'SELECT MC001,MC002 FROM POSMC'+CHAR(13)+'/*WHERE*/ ',
'WHERE MC001=:MC001',
'MC001,門市代號'+CHAR(13)+'MC002,門市名稱',
'',
'',
'MC002','PKG',1)
GO
/* 開窗: 門市 (配號) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('POSMC','W01','W','門市','開窗:門市代號',
'SELECT MC001,MC002,MC029,MC035 FROM POSMC'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'MC001,門市代號,10,字串'+CHAR(13)+'MC002,門市名稱,20,字串'+CHAR(13)+'MC029,統一編號,10,字串'+CHAR(13)+'MC035,電子發票每期組數,8,數字',
'MC001;門市代號;MC001;MC001'+CHAR(13)+'MC002;門市名稱;MC002;MC002',
'',
'MC001','PKG',1)
GO
/* 開窗: 銷貨單 (單別-單號) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPTG','W80','W','銷貨單','開窗:銷貨單單別-單號',
'SELECT RTRIM(TG001)+''-''+TG002 AS TG001002,TG003,TG004,TG007,TG014 FROM COPTG'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'TG001002,單別-單號,20,字串'+CHAR(13)+'TG003,銷貨日期,10,字串'+CHAR(13)+'TG004,客戶,10,字串'+CHAR(13)+'TG007,客戶全名,20,字串'+CHAR(13)+'TG014,發票號碼,12,字串',
'TG001;單別;TG001;TG001'+CHAR(13)+'TG002;單號;TG002;TG002'+CHAR(13)+'TG003;銷貨日期;TG003;TG003',
'',
'TG001002','PKG',1)
GO
