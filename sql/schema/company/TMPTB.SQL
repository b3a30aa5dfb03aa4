/* 用料展開暫存檔 */
CREATE TABLE [dbo].[TMPTB] (
	[TB002] [varchar](40) NOT NULL,
	[TB003] [varchar](40) NULL,
	[TB004] [varchar](40) NULL,
	[TB005] [varchar](40) NULL,
	[TB006] [varchar](10) NULL,
	[TB007] [float] NULL,
	[TB008] [varchar](10) NULL,
	[TB009] [varchar](20) NULL,
	[TB010] [varchar](20) NULL,
	[TB011] [varchar](40) NULL,
	[TB014] [varchar](5) NOT NULL,
	[TB015] [varchar](40) NULL,
	[TB016] [varchar](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TMPTB] PRIMARY KEY CLUSTERED ([TB002], [TB014]) ON [PRIMARY]
) ON [PRIMARY]
GO
