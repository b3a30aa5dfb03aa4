/* 參數保留檔 */
CREATE TABLE [dbo].[CMSKF] (
	[KF001] [varchar](20) NOT NULL,
	[KF002] [varchar](60) NULL,
	[KF003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_CMSKF] PRIMARY KEY CLUSTERED ([KF001]) ON [PRIMARY]
) ON [PRIMARY]
GO
