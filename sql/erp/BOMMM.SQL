CREATE TABLE [dbo].[BOMMM] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MM001] [varchar](40) NOT NULL,
	[MM002] [varchar](40) NULL,
	[MM003] [char](8) NULL,
	[MM004] [char](8) NULL,
	[MM005] [char](1) NULL,
	CONSTRAINT [PK_BOMMM] PRIMARY KEY CLUSTERED ([MM001]) ON [PRIMARY]
) ON [PRIMARY]
GO
