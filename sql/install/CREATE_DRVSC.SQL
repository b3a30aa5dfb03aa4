/* 自訂功能表 */
CREATE TABLE [dbo].[DRVSC] (
	[SC001] [varchar](10) NOT NULL,
	[SC002] [varchar](40) NULL,
	[SC003] [varchar](20) NULL,
	[SC004] [varchar](255) NULL,
	[SC005] [text] NULL,
	[SC006] [varchar](255) NULL,
	[SC007] [varchar](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVSC] PRIMARY KEY CLUSTERED ([SC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
