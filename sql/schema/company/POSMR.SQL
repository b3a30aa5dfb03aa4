/* 促銷地區 */
CREATE TABLE [dbo].[POSMR] (
	[MERCHTYPE] [varchar](10) NOT NULL,
	[MR002] [varchar](6) NOT NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMR] PRIMARY KEY CLUSTERED ([MERCHTYPE], [MR002]) ON [PRIMARY]
) ON [PRIMARY]
GO
